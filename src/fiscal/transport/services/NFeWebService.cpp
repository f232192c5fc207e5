/*
 * Gives the NF-e services their common call frame and implements the service status query.
 * PrepararServico saves the SSL type and SOAP header before a call and EncerrarServico puts them
 * back, so a service may change them in between; it also moves the component's status from the
 * service's own to idle. DefinirURL looks up the endpoint and clears the names that
 * DefinirServicoEAction may then fill. TNFeStatusServico adds its request and answer to this
 * frame, corrects the receipt time with the daylight-saving helpers and can set the wait used
 * before a receipt is polled.
 */
#include "fiscal/transport/services/NFeWebService.h"

#include <algorithm>
#include <cmath>

#include "base/Clock.h"
#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/messages/ConsStatServ.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/IntegradorDFe.h"

namespace vantre {

namespace {

// The host of the SVRS entries of the endpoint table: its clock once ran an hour ahead.
constexpr std::string_view kDominioSVRS = "svrs.rs.gov.br";

// DayOfWeek counts Sunday as 1. For October 2017 the 1st is already a Sunday, so the third is 1 +
// 14 = the 15th.
TDateTime Domingo(int ano, int mes, int ordem) {
    // The `ordem`-th Sunday of the month.
    TDateTime d = EncodeDate(ano, mes, 1);
    while (DayOfWeek(d) != 1) d = d + 1;
    return d + 7.0 * (ordem - 1);
}

// Easter Sunday by the well-known Gregorian computus in integer arithmetic. For 2018: a = 4, h =
// 10, l = 0 and m = 0, so the sum is 124; 124 / 31 = 4 and 124 % 31 + 1 = 1, giving 1 April.
TDateTime Pascoa(int ano) {
    const int a = ano % 19, b = ano / 100, c = ano % 100, d = b / 4, e = b % 4, f = (b + 8) / 25,
              g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4,
              l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
    const int mes = (h + l - 7 * m + 114) / 31, dia = (h + l - 7 * m + 114) % 31 + 1;
    return EncodeDate(ano, mes, dia);
}

}  // namespace

// A zero value stands for a date that was not supplied; formatting it would print the calendar's
// base date.
std::string DataHoraOuVazio(TDateTime d) { return d.Value == 0 ? "" : FormatDateTime("dd/mm/yyyy hh:nn:ss", d); }

// Tells whether Brazilian daylight saving applied in that state at that time. States outside the
// list and seasons from 2019 on give false.
bool HorarioDeVerao(const std::string& UF, TDateTime data) {
    static const char* const kEstados[] = {"MT", "MS", "GO", "MG", "ES", "RJ", "SP", "PR", "SC", "RS", "DF"};
    bool estado = false;
    for (const char* e : kEstados) estado = estado || UF == e;
    if (!estado) return false;
    const DateParts partes = DecodeDateTime(data);
    const int ano = partes.Year, mes = partes.Month;
    // A season is named by the year it starts in, so months up to September belong to the one
    // begun the year before. January 2018 gives y = 2017, running from 15 October 2017 to 18
    // February 2018.
    const int y = mes <= 9 ? ano - 1 : ano;
    if (y >= 2019) return false;
    const TDateTime inicio = y == 2018 ? Domingo(2018, 11, 1) : Domingo(y, 10, 3);
    TDateTime fim = Domingo(y + 1, 2, 3);
    // Easter minus 49 days is Carnival Sunday. When the season would end on that day it lasts a
    // week longer: in 2015 both fall on 15 February, so the end moves to the 22nd. floor()
    // compares whole days.
    if (std::floor(fim.Value) == std::floor((Pascoa(y + 1) - 49.0).Value)) fim = fim + 7;
    return data.Value >= inicio.Value && data.Value < fim.Value;
}

// ---- TNFeWebService -----------------------------------------------------------------------------

TNFeWebService::TNFeWebService(TDAZaNFe& AOwner) : TDFeWebService(AOwner), nfe_(AOwner) {}

TConfiguracoesNFe& TNFeWebService::ConfiguracoesNFe() { return nfe_.Configuracoes(); }

// Leaves status_ idle, so a derived Clear must call this first and set its own status afterwards.
// UseCertificateHTTP belongs to the component's shared SSL object and is reset here for the next
// call.
void TNFeWebService::Clear() {
    TDFeWebService::Clear();
    status_ = stIdle;
    nfe_.SSL().UseCertificateHTTP = true;
}

// An empty key, or one whose model digits are not recognised, falls back to the configured model.
TpcnModeloDF TNFeWebService::ModeloDFDaChave(const std::string& Chave) {
    if (!Trim(Chave).empty()) {
        bool ok = false;
        const TpcnModeloDF m = StrToModeloDF(ok, ExtrairModeloChaveAcesso(Trim(Chave)));
        if (ok) return m;
    }
    return ConfiguracoesNFe().Geral().ModeloDF();
}

void TNFeWebService::GuardarEstadoDaChamada() {
    sslTypeGuardado_ = nfe_.SSL().SSLType;
    headerElementGuardado_ = HeaderElement;
    guardado_ = true;
}

// The flag makes a second call harmless and prevents restoring values that were never saved.
void TNFeWebService::RestaurarEstadoDaChamada() {
    if (!guardado_) return;
    nfe_.SSL().SSLType = sslTypeGuardado_;
    HeaderElement = headerElementGuardado_;
    guardado_ = false;
}

void TNFeWebService::PrepararServico() {
    TDFeWebService::PrepararServico();
    // Saving has to come before the header is emptied for 4.00, otherwise the empty text would be
    // what gets restored.
    GuardarEstadoDaChamada();
    if (ConfiguracoesNFe().Geral().VersaoDF == ve400) HeaderElement.clear();
    nfe_.SetStatus(status_);
}

void TNFeWebService::EncerrarServico() {
    RestaurarEstadoDaChamada();
    nfe_.SetStatus(stIdle);
}

// The names are emptied so that, from 4.00, a derived DefinirServicoEAction can tell which ones
// the table did not supply.
void TNFeWebService::DefinirURL() {
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    double versao = VersaoDFToDbl(ConfiguracoesNFe().Geral().VersaoDF);
    nfe_.LerServicoDeParams(layout_, versao, URL, Servico, SoapAction);
    VersaoServico = FormatFloat("0.00", versao);
    // The layout version needs a point, while number formatting may produce a comma: "4,00"
    // becomes "4.00".
    for (char& c : VersaoServico)
        if (c == ',') c = '.';
}

std::string TNFeWebService::GerarVersaoDadosSoap() {
    // Covers a call in which DefinirURL left no version: it is read once and kept.
    if (VersaoServico.empty()) VersaoServico = nfe_.LerVersaoDeParams(layout_);
    return "<versaoDados>" + VersaoServico + "</versaoDados>";
}

void TNFeWebService::DefinirParametrosIntegrador() {
    TDFeWebService::DefinirParametrosIntegrador();
    if (IntegradorDFe* i = nfe_.Integrador()) i->NomeComponente = UpperCase(nfe_.GetNomeModeloDFe());
}

std::string Versao00(double v) {
    std::string s = FormatFloat("0.00", v);
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

void TNFeWebService::ParametrosIntegradorNFCe(IntegradorDFe& i, const TNFe& n) {
    i.Parametros.SetValor("versaoDados", Versao00(n.infNFe.Versao));
    i.Parametros.SetValor("NumeroNFCe", SomenteDigitos(n.infNFe.ID));
    i.Parametros.SetValor("DataHoraNFCeGerado", FormatDateTime("yyyymmddhhnnss", n.Ide.dEmi));
    i.Parametros.SetValor("ValorNFCe", Versao00(n.Total.ICMSTot.vNF));
}

void TNFeWebService::TransmitirEnvelope() {
    // A model-55 note never goes through the MF-e integrator: it is detached for the send and
    // attached again whatever happens.
    IntegradorDFe* integrador = nfe_.Integrador();
    if (!integrador || ConfiguracoesNFe().Geral().ModeloDF() != moNFe) {
        TDFeWebService::TransmitirEnvelope();
        return;
    }
    // The integrator is detached on the component itself, so other code that asks for it during
    // the send finds none.
    nfe_.SetIntegrador(nullptr);
    struct Religar {
        TDAZaNFe& n;
        IntegradorDFe* i;
        ~Religar() { n.SetIntegrador(i); }
    } religar{nfe_, integrador};
    TDFeWebService::TransmitirEnvelope();
}

// ---- TNFeStatusServico --------------------------------------------------------------------------

TNFeStatusServico::TNFeStatusServico(TDAZaNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

void TNFeStatusServico::Clear() {
    TNFeWebService::Clear();
    status_ = stNFeStatusServico;
    layout_ = LayNfeStatusServico;
    ArqEnv = "ped-sta";
    ArqResp = "sta";
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    cStat = 0;
    TMed = 0;
    dhRecbto = TDateTime();
    dhRetorno = TDateTime();
    xObs.clear();
    // Environment and state start from the configuration, so the log shows usable values even
    // before an answer is read.
    tpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    cUF = ConfiguracoesNFe().WebServices().UFCodigo();
}

void TNFeStatusServico::DefinirServicoEAction() {
    TConfiguracoesNFe& c = ConfiguracoesNFe();
    if (c.Geral().VersaoDF < ve400) {
        // One combination has its own service name and an action ending in the method: UF code 29
        // with NF-e, layout 3.10 and normal emission. Other calls before 4.00 use the "2" service,
        // whose action equals its name.
        if (c.WebServices().UFCodigo() == 29 && c.Geral().ModeloDF() == moNFe && c.Geral().VersaoDF == ve310 &&
            c.Geral().FormaEmissao == teNormal) {
            Servico = ObterUrlWsdl() + "NfeStatusServico";
            SoapAction = Servico + "/NfeStatusServicoNF";
        } else {
            Servico = ObterUrlWsdl() + "NfeStatusServico2";
            SoapAction = Servico;
        }
    } else {
        if (Servico.empty()) Servico = ObterUrlWsdl() + "NFeStatusServico4";
        if (SoapAction.empty()) SoapAction = Servico + "/nfeStatusServicoNF";
    }
}

void TNFeStatusServico::DefinirDadosMsg() {
    TConsStatServ c(VersaoServico, "xmlns=\"" + NFe().GetNameSpaceURI() + "\"", "", true);
    c.tpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    c.cUF = ConfiguracoesNFe().WebServices().UFCodigo();
    DadosMsg = c.GerarXML();
}

void TNFeStatusServico::DefinirParametrosIntegrador() {
    TNFeWebService::DefinirParametrosIntegrador();
    IntegradorDFe* i = NFe().Integrador();
    if (!i) return;
    i->SetNomeMetodo("NfeStatusServico2Soap12", ConfiguracoesNFe().WebServices().Ambiente == taHomologacao);
    i->Parametros.SetValor("versaoDados", VersaoDFToStr(ConfiguracoesNFe().Geral().VersaoDF));
}

bool TNFeStatusServico::TratarResposta() {
    RetWS = SeparaDadosResultado(RetornoWS, {"nfeStatusServicoNF2Result", "NfeStatusServicoNFResult", "nfeResultMsg"});
    VerificarRetornoVazio();
    TRetConsStatServ r("");
    r.XmlRetorno = RetWS;
    if (!r.LerXml()) throw DOVAzIRaRezavodad("A resposta do webservice não pôde ser lida.");
    versao = r.versao;
    tpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    cUF = r.cUF;
    dhRecbto = r.dhRecbto;
    // Applies only to the SVRS host and a supplied time. If that time is over 50 minutes from the
    // local clock and daylight saving was not in force, 60 of the day's 1440 minutes are
    // subtracted: 15:00 received at 14:00 becomes 14:00. The tolerance keeps small clock
    // differences from triggering it.
    if (LowerCase(URL).find(kDominioSVRS) != std::string::npos && r.dhRecbto.Value != 0) {
        const double minutos = std::trunc((r.dhRecbto - Clock::Now()) * 24.0 * 60.0);
        if (std::fabs(minutos) > 50 && !HorarioDeVerao(CUFToUF(r.cUF), r.dhRecbto))
            dhRecbto = r.dhRecbto - 60.0 / (24.0 * 60.0);
    }
    TMed = r.tMed;
    dhRetorno = r.dhRetorno;
    xObs = r.xObs;
    Msg = xMotivo + "\r\n" + xObs;
    // When enabled, the average time in seconds becomes the first wait of the receipt polling in
    // milliseconds: TMed of 2 gives 2000. A negative time counts as 0, since the unsigned
    // conversion would make it huge.
    if (ConfiguracoesNFe().WebServices().AjustaAguardaConsultaRet)
        ConfiguracoesNFe().WebServices().AguardarConsultaRet = unsigned(std::max(0, TMed)) * 1000u;
    return cStat == 107;
}

std::string TNFeStatusServico::MontarMsgLogRetorno() {
    return "Versão Layout: " + versao + " \r\nAmbiente: " + TipoAmbienteToStr(tpAmb) + "\r\nVersão Aplicativo: " +
           verAplic + " \r\nStatus Código: " + IntToStr(cStat) + "\r\nStatus Descrição: " + xMotivo +
           "\r\nUF: " + CUFToUF(cUF) + "\r\nRecebimento: " + DataHoraOuVazio(dhRecbto) + "\r\nTempo Médio: " +
           IntToStr(TMed) + "\r\nRetorno: " + DataHoraOuVazio(dhRetorno) + "\r\nObservação: " + xObs + "\r\n";
}

// The exception is ignored, so any failure yields the same text for the user.
std::string TNFeStatusServico::MontarMsgErro(const std::exception*) {
    return "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace vantre

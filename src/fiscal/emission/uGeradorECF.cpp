#include "fiscal/emission/uGeradorECF.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/LogPrograma.h"
#include "base/Rounding.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "fiscal/emission/AcertoCuponsECF.h"
#include "fiscal/emission/PonteECF.h"
#include "fiscal/emission/SqlItensVenda.h"
#include "fiscal/emission/UTef.h"
#include "fiscal/transport/ssl/FalhaTransporte.h"
#include "shell/access/uPermissoes.h"
#include "shell/configuracao/ChavesECF.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/TransacoesTef.h"
#include "shell/venda/uCancelamento.h"

namespace vantre {

std::function<void(const char* ponto)> GerarECF::PontoTeste;

namespace {

void Ponto(const char* p) {
    if (GerarECF::PontoTeste) GerarECF::PontoTeste(p);
}

std::string Arquivo(const std::string& a) { return a.empty() ? ArquivoConfiguracao() : a; }

bool SemAliquota(const std::string& cst) {
    return cst == "40" || cst == "41" || cst == "60" || cst == "400" || cst == "300" || cst == "500";
}

std::string AliquotaVenda(const ProdutoECF& p) {
    const std::string& c = p.ICMS_CSTCSOSN;
    if (c == "40" || c == "400") return "II";
    if (c == "41" || c == "300") return "NN";
    if (c == "60" || c == "500") return "FF";
    return Format("%.2f", {p.ICMS_Perc});
}

// The approval as the rows of venda_transacao_tef keep it.
RespostaCartao RespostaDe(const TDAZaTEFDResp& r) {
    RespostaCartao c;
    const IdentidadeTef i = IdentidadeResposta(r, false);
    c.autorizacao = r.CodigoAutorizacaoTransacao;
    c.estacao = i.estacao;
    c.tipo_gp = i.tipo_gp;
    c.rede = i.rede;
    c.nsu = i.nsu;
    c.finalizacao = i.finalizacao;
    c.documento = i.documento;
    const TDateTime d = !r.DataHoraTransacaoHost.IsZero() ? r.DataHoraTransacaoHost : r.DataHoraTransacaoLocal;
    if (!d.IsZero()) c.data_hora_transacao = FormatDateTime("yyyy-mm-dd hh:nn:ss", d);
    c.cnf_enviado = r.CNFEnviado();
    return c;
}

}  // namespace

std::string DescricaoEstadoECF(TDAZaECFEstado estado) {
    static const char* const nomes[] = {"Não Inicializada", "Desconhecido", "Livre",    "Venda",    "Pagamento",
                                        "Relatório",        "Bloqueada",    "Requer Z", "Requer X", "Nao Fiscal"};
    return size_t(estado) < std::size(nomes) ? nomes[estado] : "Desconhecido";
}

TECF::TECF(const std::string& arquivo) {
    const ChavesECF chaves = LeChavesECF(Arquivo(arquivo));
    AplicaChavesECF(*this, chaves, false);
    forma_pag_duas_casas = chaves.indiceFormaPagDuasCasas;
    Ativar();
}

TTEF::TTEF(const std::string& arquivo) {
    const std::string a = Arquivo(arquivo);
    const int tipo = LerInteiroXML("cbTEFGP", a, 1);
    tipo_tef = tipo < 0 || tipo > int(TDAZaTEFDTipo::gpTefElgin) ? TDAZaTEFDTipo::gpTefDial : TDAZaTEFDTipo(tipo);
    SetGPAtual(tipo_tef);
    SetMultiplosCartoes(true);
    SetAutoAtivarGP(true);
    CHQEmGerencial = true;
    SetAutoEfetuarPagamento(false);
    SetEsperaSleep(LerInteiroXML("edTEFEsperaSleep", a, 250));
    SetEsperaSTS(LerInteiroXML("edTEFEsperaSTS", a, 7));
    TrocoMaximo = LerFloatXML("edTEFValorMaxSaque", a, 0);
    SuportaSaque = LerLogicoXML("ckTEFSuportaSaque", a, true);
    SuportaDesconto = LerLogicoXML("ckTEFSuportaDesconto", a, true);
    Identificacao.SetNomeAplicacao("Vantre");
    Identificacao.SetRazaoSocial(ProjetoAtual().sEmpRazaoSocial);
    Identificacao.SetSoftwareHouse(ProjetoAtual().sSoftwareHouse);
    // A leftover of a cut-off coupon is settled from its row, as every manager of the program does.
    TFTef::LigaRecuperacao(*this);
}

GerarECF::GerarECF(const std::string& arquivo) {
    try {
        FDAZaECF = std::make_unique<TECF>(arquivo);
        FDAZaTef = std::make_unique<TTEF>(arquivo);
    } catch (const std::exception& e) {
        mensagem = MensagemParaOperador(e.what());
        throw;
    }
    TTEF& t = *FDAZaTef;
    t.OnAguardaResp = [this](const std::string& a, int s, bool& i) { DAZaTEFDAguardaResp(a, s, i); };
    t.OnAntesCancelarTransacao = [this](TDAZaTEFDResp& r) { DAZaTEFDAntesCancelarTransacao(r); };
    t.OnBloqueiaMouseTeclado = [this](bool b, bool& tr) { DAZaTEFDBloqueiaMouseTeclado(b, tr); };
    t.OnComandaECF = [this](TDAZaTEFDOperacaoECF o, TDAZaTEFDResp& r, int& ret) { DAZaTEFDComandaECF(o, r, ret); };
    t.OnComandaECFAbreVinculado = [this](const std::string& coo, const std::string& i, double v, int& r) {
        DAZaTEFDComandaECFAbreVinculado(coo, i, v, r);
    };
    t.OnComandaECFImprimeVia = [this](TDAZaTEFDTipoRelatorio tr, int v, const std::vector<std::string>& img, int& r) {
        DAZaTEFDComandaECFImprimeVia(tr, v, img, r);
    };
    t.OnComandaECFPagamento = [this](const std::string& i, double v, int& r) { DAZaTEFDComandaECFPagamento(i, v, r); };
    t.OnComandaECFSubtotaliza = [this](double d, int& r) { DAZaTEFDComandaECFSubtotaliza(d, r); };
    t.OnDepoisConfirmarTransacoes = [this](TDAZaTEFDRespostasPendentes& p) { DAZaTEFDDepoisConfirmarTransacoes(p); };
    t.OnExibeMsg = [this](TDAZaTEFDOperacaoMensagem o, const std::string& m, int& r) { DAZaTEFDExibeMsg(o, m, r); };
    t.OnInfoECF = [this](TDAZaTEFDInfoECF o, std::string& r) { DAZaTEFDInfoECF(o, r); };
    t.OnRestauraFocoAplicacao = [this](bool& tr) { DAZaTEFDRestauraFocoAplicacao(tr); };
    t.OnAntesFinalizarRequisicao = [](TDAZaTEFDReq&) {};
    t.OnMudaEstadoReq = [](TDAZaTEFDReqEstado) {};
    t.OnMudaEstadoResp = [](TDAZaTEFDRespEstado) {};
}

GerarECF::~GerarECF() {
    try {
        if (FDAZaECF && FDAZaECF->Ativo()) FDAZaECF->Desativar();
    } catch (const std::exception&) {
    }
}

double GerarECF::TotalProdutos() const {
    double t = 0;
    for (const ProdutoECF& p : aProdutos) t += p.total_item;
    return t;
}

// ---- reading the sale ----

void GerarECF::LeVenda() {
    TQuery cab;
    AbreSQL(cab,
            "select coalesce(nullif(trim(ev.ven_cpfconsum), ''), c.cli_004, '') as cpfcnpjcliente,"
            " coalesce(nullif(trim(v.nome_cliente), ''), c.cli_002, '') as cliente, coalesce(est.est_003, '') as emit_uf,"
            " coalesce(c.cep_004, '') as logradouro, coalesce(c.cli_008, '') as numero,"
            " coalesce(c.cli_009, '') as complemento, coalesce(c.cep_003, '') as bairro,"
            " coalesce(c.cidade_desc, '') as municipio, coalesce(c.uf, '') as estado,"
            " coalesce(ev.enc_007, 0) as descto, coalesce(ev.enc_006, 0) as acresc, ev.enc_001"
            " from venda v"
            " join encerravenda ev on ev.ven_001 = v.ven_001 and ev.emp_001 = v.emp_001"
            " join empresas e on e.emp_001 = v.emp_001"
            " left join cidades cid on cid.cid_001 = e.cid_001"
            " left join estados est on est.est_001 = cid.est_001"
            " left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
            " where v.ven_001 = :venda and v.emp_001 = :empresa order by ev.enc_001 desc limit 1",
            {id_venda, id_empresa});
    if (cab.Eof()) throw Exception(Format("Venda %d não encontrada ou não encerrada.", {id_venda}));
    dest_CNPJCPF = cab.FieldByName("cpfcnpjcliente").AsString();
    dest_Nome = cab.FieldByName("cliente").AsString();
    emit_uf = cab.FieldByName("emit_uf").AsString();
    logradouro = cab.FieldByName("logradouro").AsString();
    numero = cab.FieldByName("numero").AsString();
    complemento = cab.FieldByName("complemento").AsString();
    bairro = cab.FieldByName("bairro").AsString();
    municipio = cab.FieldByName("municipio").AsString();
    estado = cab.FieldByName("estado").AsString();
    const int enc = cab.FieldByName("enc_001").AsInteger();

    // The closing's discount and surcharge, netted: at most one remains.
    totalDesconto = RoundHalfEven(cab.FieldByName("descto").AsFloat(), 4);
    totalAcrescimo = RoundHalfEven(cab.FieldByName("acresc").AsFloat(), 4);
    if (totalDesconto > 0 && totalAcrescimo > 0) {
        if (totalDesconto >= totalAcrescimo) {
            totalDesconto = RoundHalfEven(totalDesconto - totalAcrescimo, 4);
            totalAcrescimo = 0;
        } else {
            totalAcrescimo = RoundHalfEven(totalAcrescimo - totalDesconto, 4);
            totalDesconto = 0;
        }
    }

    TQuery it;
    AbreSQL(it,
            "select m.mat_001, m.mat_003, coalesce(m.ncm, '') as ncm, coalesce(m.cest, '') as cest,"
            " coalesce(m.cfop_consumidor::text, '') as cfop, coalesce(u.uni_003, '') as unidade, i.ite_002 as quant,"
            " round(i.ite_005 / nullif(i.ite_002, 0), 3) as unitario, coalesce(m.orm_codigo::text, '0') as origem,"
            " coalesce(m.cst_consumidor::text, '') as cst, coalesce(m.cso_codigo::text, '') as csosn,"
            " coalesce(m.icms, 0) as icms, coalesce(m.pis_codigo_saida::text, '') as pis_cst, coalesce(m.pis, 0) as pis,"
            " coalesce(m.cof_codigo_saida::text, '') as cofins_cst, coalesce(m.cofins, 0) as cofins,"
            " coalesce(e.crt_codigo, 0) as regime," +
                std::string(kSqlAliquotasAproximadas) + kSqlDeItensVenda +
                " where i.ven_001 = :venda and i.emp_001 = :empresa and i.sit_001 not in (0, 1, 2, 3)"
            " order by i.ite_001",
            {id_venda, id_empresa});
    lr_TotalEstadual = lr_TotalMunicipal = lr_TotalFederal = 0;
    aProdutos.clear();
    for (it.First(); !it.Eof(); it.Next()) {
        ProdutoECF p;
        p.codigo = it.FieldByName("mat_001").AsString();
        p.descricao = it.FieldByName("mat_003").AsString();
        p.NCM = it.FieldByName("ncm").AsString();
        p.CEST = it.FieldByName("cest").AsString();
        p.CFOP = it.FieldByName("cfop").AsString();
        p.unidade = it.FieldByName("unidade").AsString();
        p.quantidade = it.FieldByName("quant").AsFloat();
        p.unitario = RoundHalfEven(it.FieldByName("unitario").AsFloat(), 2);
        p.total_item = RoundHalfEven(p.quantidade * p.unitario, 2);
        const double est = RoundHalfEven(p.total_item * it.FieldByName("aliqestadual").AsFloat() / 100, 2);
        const double mun = RoundHalfEven(p.total_item * it.FieldByName("aliqmunicipal").AsFloat() / 100, 2);
        const double fed = RoundHalfEven(p.total_item * it.FieldByName("aliqfederal").AsFloat() / 100, 2);
        lr_TotalEstadual += est;
        lr_TotalMunicipal += mun;
        lr_TotalFederal += fed;
        p.vTrib12741 = RoundHalfEven(est + mun + fed, 2);
        p.ICMS_Origem = it.FieldByName("origem").AsString();
        p.ICMS_CSTCSOSN = it.FieldByName("regime").AsInteger() == 3
                              ? Format("%.2d", {StrToIntDef(it.FieldByName("cst").AsString(), 0)})
                              : Trim(it.FieldByName("csosn").AsString());
        p.ICMS_Perc = it.FieldByName("icms").AsFloat();
        p.PIS_CST = it.FieldByName("pis_cst").AsString();
        p.PIS_Perc = it.FieldByName("pis").AsFloat();
        p.COFINS_CST = it.FieldByName("cofins_cst").AsString();
        p.COFINS_Perc = it.FieldByName("cofins").AsFloat();
        addProduto(p);
    }

    TQuery pg;
    AbreSQL(pg,
            "select case when f.b_tef = 'T' then 1 else 0 end as ordem_tef, coalesce(f.sfi_codigo, 0) as formapagto,"
            " p.ite_003 + coalesce(p.troco_dinheiro, 0) as valor, coalesce(p.troco_dinheiro, 0) as troco,"
            " p.ite_001 as npagto, coalesce(f.codigo_ecf, '') as codigo_ecf, coalesce(f.for_002, '') as descricao_forma,"
            " f.for_001"
            " from encerravendaitem p"
            " join formapgto f on f.for_001 = p.id_formapgto and f.emp_001 = p.emp_001"
            " where p.enc_001 = :enc and p.emp_001 = :empresa order by ordem_tef, p.ite_001",
            {enc, id_empresa});
    totalTroco = 0;
    aPagto.clear();
    for (pg.First(); !pg.Eof(); pg.Next()) {
        PagamentoECF p;
        p.formaPagto = pg.FieldByName("formapagto").AsInteger();
        p.valor = RoundHalfEven(pg.FieldByName("valor").AsFloat(), 2);
        p.troco = RoundHalfEven(pg.FieldByName("troco").AsFloat(), 2);
        const std::string codigo = Trim(pg.FieldByName("codigo_ecf").AsString());
        int indice = 0;
        p.codigoECF = TryStrToInt(codigo, indice) ? Format(FDAZaECF->forma_pag_duas_casas ? "%.2d" : "%d", {indice})
                                                  : codigo;
        p.descricao = pg.FieldByName("descricao_forma").AsString();
        p.usa_tef = pg.FieldByName("ordem_tef").AsInteger() == 1;
        p.numero_pagamento = pg.FieldByName("npagto").AsInteger();
        p.id_formapgto = pg.FieldByName("for_001").AsInteger();
        addFormasPagto(p);
        totalTroco += pg.FieldByName("troco").AsFloat();
    }
}

// ---- the coupon's record ----

// Before the printer numbers the coupon: the number it gives next (its last document's plus one).
void GerarECF::RegistraAbertura() {
    const int ultimo = StrToIntDef(Trim(FDAZaECF->NumCupom()), -1);
    if (ultimo < 0) throw Exception("O ECF não informou o número (COO) do seu último documento.");
    numero_cupom = ultimo + 1;
    int id = 0;
    BuscaValorInteiro(id,
                      "insert into venda_ecf (emp_001, ven_001, numero_serie, coo, situacao) values"
                      " (:empresa, :venda, :serie, :coo, 'A') returning id_venda_ecf",
                      {id_empresa, id_venda, serie_, numero_cupom}, "", false);
    if (id <= 0) throw Exception("Não foi possível registrar o cupom fiscal da venda.");
    id_venda_ecf_ = id;
}

// The coupon open: its record takes the number the printer gave it, when that is another.
void GerarECF::ConfirmaAbertura() {
    const int coo = StrToIntDef(Trim(FDAZaECF->NumCupom()), 0);
    if (coo <= 0) throw Exception("O ECF não informou o número (COO) do cupom aberto.");
    if (coo == numero_cupom) return;
    ExecutaSQLParametros("update venda_ecf set coo = :coo where id_venda_ecf = :id and situacao = 'A'",
                         {coo, id_venda_ecf_});
    numero_cupom = coo;
}

// The printer refused to open the coupon: when it opened none (it is not in a coupon and its last
// document is still the one before the record's), the record goes. Otherwise it stays for the
// error's handling, or for a retry, to settle by what the printer shows.
void GerarECF::DescartaAbertura() {
    try {
        const TDAZaECFEstado est = FDAZaECF->Estado();
        if (est == estVenda || est == estPagamento) return;
        if (StrToIntDef(Trim(FDAZaECF->NumCupom()), -1) != numero_cupom - 1) return;
        ExecutaSQLParametros("delete from venda_ecf where id_venda_ecf = :id and situacao = 'A'", id_venda_ecf_);
        id_venda_ecf_ = 0;
    } catch (const std::exception&) {
    }
}

void GerarECF::RegistraSituacao(char situacao) { RegistraSituacaoCupom(id_venda_ecf_, situacao); }

void GerarECF::FechouCupom() {
    if (fechado_) return;
    fechado_ = true;
    Ponto("fechado");
    RegistraFechamento();
    Ponto("registrado");
}

// The coupon closed on record and its card charges kept ("C": they stand whatever follows), as one
// transaction: a cut finds both or neither.
void GerarECF::RegistraFechamento() { RegistraCupomFechado(id_venda_ecf_); }

TAcertoCuponsECF GerarECF::Acerto() {
    return TAcertoCuponsECF(*FDAZaECF, *FDAZaTef, FDAZaTef->tipo_tef, id_empresa, serie_);
}

// The card charges of the coupon `id` that the manager may still hold (approved, not yet confirmed
// or undone there) are settled now by their rows, as the manager's start settles every leftover:
// kept with a closed coupon, confirmed; with a cancelled one, undone. A manager that cannot start
// leaves them to its next start, which decides by the same rows.
void GerarECF::AcertaCartoesDoCupom(int id) {
    int cartoes = 0;
    BuscaValorInteiro(cartoes, "select count(*) from venda_transacao_tef where id_venda_ecf = :id", {id}, "",
                      false);
    if (cartoes > 0) Acerto().AcertaCartoes();
}

void GerarECF::DesfazCartoesDoCupom() {
    bool algum = false;
    for (const TransacaoTEFCupom& t : cds_transacoes_tef) algum = algum || t.id_transacao > 0;
    if (!algum) return;
    try {
        if (FDAZaTef->RespostasPendentes().Count() > 0) FDAZaTef->CancelarTransacoesPendentes();
    } catch (const std::exception&) {
        // The rows stay "A" without confirmation: the manager's next start undoes them.
        return;
    }
    for (const TransacaoTEFCupom& t : cds_transacoes_tef)
        if (t.id_transacao > 0) MudaSituacaoTef(t.id_transacao, "A", 'D');
}

bool GerarECF::AtualizaVenda() {
    ExecutaSQLParametros("update venda set numero_cupom = :coo, tipofiscal = 'ECF', ven_038 = cast(:coo2 as varchar(30)),"
                         " ven_037 = localtimestamp where ven_001 = :venda and emp_001 = :empresa",
                         {numero_cupom, numero_cupom, id_venda, id_empresa});
    Ponto("atualizado");
    return true;
}

// The coupon an earlier run of this sale left in its record, once every open record of this
// printer is settled by what the printer shows (TAcertoCuponsECF): closed, it is the sale's; none
// left (cancelled or never opened), the coupon is issued; still open on this printer (the printer
// went on past it), the operator and a supervisor say what became of it.
GerarECF::Retomada GerarECF::RetomaCupomAberto() {
    Acerto().Acerta();
    TQuery q;
    AbreSQL(q,
            "select id_venda_ecf, numero_serie, coo, situacao from venda_ecf where emp_001 = :empresa and ven_001 = :venda"
            " and situacao <> 'C' order by id_venda_ecf desc limit 1",
            {id_empresa, id_venda});
    if (q.Eof()) return Retomada::Emitir;
    const int id = q.FieldByName("id_venda_ecf").AsInteger();
    const int coo = q.FieldByName("coo").AsInteger();
    if (q.FieldByName("situacao").AsString() == "F") {
        // Closed before a cut-off run could update the sale: it is the sale's coupon, and its cards
        // stand (confirmed now, if the manager still holds them).
        id_venda_ecf_ = id;
        numero_cupom = coo;
        RegistraFechamento();
        AcertaCartoesDoCupom(id);
        return Retomada::JaEmitido;
    }
    const std::string serie = q.FieldByName("numero_serie").AsString();
    const TDAZaECFEstado est = FDAZaECF->Estado();
    const int coo_ecf = StrToIntDef(Trim(FDAZaECF->NumCupom()), 0);
    mensagem = Format("O cupom fiscal COO %d desta venda ficou em aberto no ECF %s e não pode ser retomado neste ECF "
                      "(ECF %s, COO %d, estado %s). Verifique o ECF antes de encerrar a venda.",
                      {coo, serie, serie_, coo_ecf, DescricaoEstadoECF(est)});
    if (serie != serie_ || est != estLivre || coo_ecf < coo) return Retomada::Recusar;
    return DecideCupomIndefinido(id, coo, coo_ecf);
}

// The printer is free and went on past the coupon `coo` of this sale's open record `id`: it does
// not tell whether that coupon was printed. The operator says so from the printer's paper, a
// supervisor holding the sale's cancellation right confirms, and the record and its cards are
// settled as answered (printed: closed, its cards kept; not printed: cancelled, its cards undone,
// and a new coupon issued). Refused, as before, when either declines.
GerarECF::Retomada GerarECF::DecideCupomIndefinido(int id, int coo, int coo_ecf) {
    const DialogResult r = MessageBox(
        Format("O cupom fiscal COO %d desta venda ficou em aberto no ECF %s, que já passou para o COO %d: o ECF não "
               "informa se esse cupom foi impresso.\r\nConfira na bobina do ECF: o cupom COO %d desta venda foi "
               "impresso e fechado?\r\nSim: a venda fica com esse cupom. Não: ele é dado como não impresso e um novo "
               "cupom é emitido. Cancelar: nada é feito agora.",
               {coo, serie_, coo_ecf, coo}),
        "Atenção", DialogIcon::Question, DialogButtons::YesNoCancel, DialogResult::Cancel);
    if (r != DialogResult::Yes && r != DialogResult::No) return Retomada::Recusar;
    std::string tipo_venda;
    BuscaValorString(tipo_venda, "select coalesce(ven_024, '') from venda where ven_001 = :venda and emp_001 = :empresa",
                     {id_venda, id_empresa}, "", false);
    const std::string direito = DireitoCancelamento(tipo_venda);
    int supervisor = 0;
    if (direito.empty() || !ConfirmacaoSenha(direito, supervisor)) return Retomada::Recusar;
    const bool impresso = r == DialogResult::Yes;
    GravaLogPrograma("ECF", Format("Cupom COO %d (venda %d) do ECF %s dado como %s pelo operador, confirmado pelo "
                                   "supervisor %d.",
                                   {coo, id_venda, serie_, impresso ? "impresso" : "não impresso", supervisor}));
    mensagem.clear();
    if (impresso) {
        id_venda_ecf_ = id;
        numero_cupom = coo;
        RegistraFechamento();
        AcertaCartoesDoCupom(id);
        return Retomada::JaEmitido;
    }
    RegistraSituacaoCupom(id, 'C');
    AcertaCartoesDoCupom(id);
    return Retomada::Emitir;
}

// ---- issuing ----

bool GerarECF::Emitir(int venda, int empresa) {
    id_venda = venda;
    id_empresa = empresa;
    mensagem.clear();
    try {
        LeVenda();
        serie_ = Trim(FDAZaECF->NumSerie());
        switch (RetomaCupomAberto()) {
            case Retomada::Recusar: return false;
            case Retomada::JaEmitido: return AtualizaVenda();
            case Retomada::Emitir: break;
        }
    } catch (const std::exception& e) {
        mensagem = MensagemParaOperador(e.what());
        return false;
    }
    std::string m;
    const bool ok = EmitirECF(m);
    mensagem = m;
    if (!ok) return false;
    try {
        return AtualizaVenda();
    } catch (const std::exception& e) {
        mensagem = MensagemParaOperador(e.what());
        return false;
    }
}

bool GerarECF::VerificaAliquotasCadastradas(std::string& msg) {
    bool ok = true;
    for (const ProdutoECF& p : aProdutos) {
        if (SemAliquota(p.ICMS_CSTCSOSN)) continue;
        if (FDAZaECF->AchaICMSAliquota(p.ICMS_Perc, ' ')) continue;
        msg = Format("%sAliquota %.2f do produto %s não encontrada no ECF!", {msg.empty() ? msg : msg + "\r\n", p.ICMS_Perc,
                                                                              p.descricao});
        ok = false;
    }
    return ok;
}

bool GerarECF::VerificaFormasPagamentoCadastradas(std::string& msg) {
    bool ok = true;
    for (const PagamentoECF& p : aPagto) {
        if (FDAZaECF->AchaFPGIndice(p.codigoECF)) continue;
        msg = Format("%sÍndice %s da forma de pagamento %s não encontrada no ECF!",
                     {msg.empty() ? msg : msg + "\r\n", p.codigoECF, p.descricao});
        ok = false;
    }
    return ok;
}

bool GerarECF::EmitirECF(std::string& Mensagem) {
    TECF& ecf = *FDAZaECF;
    const Projeto& projeto = ProjetoAtual();
    fechado_ = false;
    cds_transacoes_tef.clear();
    try {
        // A report a cut-off run left open (its card voucher between the copies) is closed first.
        Acerto().FechaRelatorioDeixado();
        ecf.TestaPodeAbrirCupom();
        std::string faltas;
        const bool aliquotas = VerificaAliquotasCadastradas(faltas);
        const bool formas = VerificaFormasPagamentoCadastradas(faltas);
        if (!aliquotas || !formas) {
            Mensagem = faltas;
            return false;
        }
        // The card manager settles what an earlier run left pending before this coupon opens (its
        // recovery cancels the coupon it finds open); it does not start while it holds an approval
        // of a coupon record still open, which its start would undo.
        const bool usa_tef = std::any_of(aPagto.begin(), aPagto.end(), [](const PagamentoECF& p) { return p.usa_tef; });
        if (usa_tef) Acerto().IniciaGerenciador();
        // On record before the printer numbers it: a cut at any moment leaves the coupon under its
        // record, for the retry to cancel or take.
        RegistraAbertura();
        Ponto("abertura");
        try {
            if (!Trim(dest_CNPJCPF).empty()) {
                const std::string endereco =
                    Trim(logradouro).empty()
                        ? std::string()
                        : Trim(Format("%s %s, %s, %s, %s", {logradouro, numero, bairro, municipio, estado}));
                ecf.AbreCupom(dest_CNPJCPF, dest_Nome, endereco);
            } else {
                ecf.AbreCupom();
            }
        } catch (...) {
            DescartaAbertura();
            throw;
        }
        ConfirmaAbertura();
        bool primeiro = true;
        for (const ProdutoECF& p : aProdutos) {
            const bool desconto = p.descto > 0 || !(p.outros > 0);
            ecf.VendeItem(p.codigo, p.descricao, AliquotaVenda(p), p.quantidade, p.unitario,
                          desconto ? p.descto : p.outros, p.unidade, "$", desconto ? "D" : "A", -1);
            if (primeiro) Ponto("item");
            primeiro = false;
        }
        ecf.SubtotalizaCupom(totalDesconto > 0 ? -totalDesconto : totalAcrescimo > 0 ? totalAcrescimo : 0,
                             projeto.sInfoDevSistema2);
        TDAZaECFRodape& r = ecf.InfoRodapeCupom();
        const std::string uf = UpperCase(Trim(emit_uf));
        r.CupomMania = uf == "RJ";
        r.MinasLegal = uf == "MG";
        r.ParaibaLegal = uf == "PB";
        r.NotaLegalDF.Imprimir = uf == "DF";
        if (r.NotaLegalDF.Imprimir) {
            r.NotaLegalDF.ProgramaDeCredito = true;
            r.NotaLegalDF.ValorICMS = 0;
            r.NotaLegalDF.ValorISS = 0;
        }
        r.Imposto.ValorAproximadoFederal = lr_TotalFederal;
        r.Imposto.ValorAproximadoEstadual = lr_TotalEstadual;
        r.Imposto.ValorAproximadoMunicipal = lr_TotalMunicipal;
        r.Imposto.Fonte = "IBPT/FECOMERCIO (uBa9U1)";
        r.Imposto.ModoCompacto = true;
        r.NF.clear();

        // A card may pay only what is left of the coupon: with a card after it, a cash payment goes to
        // the printer without its change (the printer would count the change as paid and refuse the
        // card its share); alone, with it, so that the coupon prints the change.
        bool usouTef = false;
        for (const PagamentoECF& p : aPagto) {
            if (!p.usa_tef) {
                ecf.EfetuaPagamento(p.codigoECF, usa_tef ? RoundHalfEven(p.valor - p.troco, 2) : p.valor);
                continue;
            }
            TTEF& tef = *FDAZaTef;
            Acerto().IniciaGerenciador(id_venda_ecf_);
            TransacaoTEFCupom t;
            t.indice_tef = int(cds_transacoes_tef.size());
            t.npagto = p.numero_pagamento;
            cds_transacoes_tef.push_back(t);
            usouTef = true;
            const bool aprovada = tef.CRT(p.valor, p.codigoECF, ecf.NumCupom());
            RegistraAprovacoesPendentes();
            if (!aprovada) {
                tef.CancelarTransacoesPendentes();
                for (const TransacaoTEFCupom& c : cds_transacoes_tef)
                    if (c.id_transacao > 0) MudaSituacaoTef(c.id_transacao, "A", 'D');
                cds_transacoes_tef.clear();
                throw Exception("Operação TEF cancelada!");
            }
        }
        if (!usouTef) {
            ecf.FechaCupom(projeto.sInfoDevSistema1);
            FechouCupom();
        } else if (!fechado_) {
            // The component closes the coupon once every card paid its part.
            if (ecf.Estado() == estLivre) FechouCupom();
            else throw Exception("O cupom fiscal não foi fechado pelo TEF.");
        }
        numero_cupom = StrToIntDef(Trim(ecf.NumCupom()), numero_cupom);
        return true;
    } catch (const std::exception& e) {
        TDAZaECFEstado est = estDesconhecido;
        try {
            est = ecf.Estado();
        } catch (const std::exception&) {
        }
        Mensagem = "Erro : " + MensagemParaOperador(e.what()) + "\r\n" + "Status do ECF: " + DescricaoEstadoECF(est);
        // A voucher or report this coupon left open does not keep the printer from the next one.
        if (est == estRelatorio) {
            try {
                ecf.FechaRelatorio();
            } catch (const std::exception&) {
            }
        }
        if (fechado_) return false;
        // An open coupon is cancelled under the record it belongs to (this one's, or another's a
        // settlement could not reach), never taken for this one.
        if (est == estVenda || est == estPagamento) {
            try {
                Acerto().CancelaCupomAberto();
            } catch (const std::exception&) {
            }
        }
        DesfazCartoesDoCupom();
        return false;
    }
}

// Each approval of the coupon on record ("A") before anything else happens to it: the component
// registers, closes and confirms inside the charge itself, and the recovery's decision at the
// confirmation reads the row.
void GerarECF::RegistraAprovacoesPendentes() {
    TDAZaTEFDRespostasPendentes& pendentes = FDAZaTef->RespostasPendentes();
    for (int i = 0; i < pendentes.Count() && size_t(i) < cds_transacoes_tef.size(); ++i) {
        TransacaoTEFCupom& t = cds_transacoes_tef[size_t(i)];
        if (t.id_transacao > 0) continue;
        const auto* resp = dynamic_cast<const TDAZaTEFDResp*>(&pendentes.Objects(i));
        if (!resp || !resp->TransacaoAprovada()) continue;
        for (const PagamentoECF& p : aPagto) {
            if (p.numero_pagamento != t.npagto) continue;
            t.id_transacao = RegistraAprovacaoTef(id_empresa, id_venda, p.numero_pagamento, p.id_formapgto, p.valor,
                                                  RespostaDe(*resp), id_venda_ecf_);
            Ponto("aprovado");
            break;
        }
    }
}

// ---- cancelling ----

bool GerarECF::Cancelar(int venda, int empresa) {
    id_venda = venda;
    id_empresa = empresa;
    mensagem.clear();
    try {
        int coo_venda = 0;
        BuscaValorInteiro(coo_venda, "select coalesce(numero_cupom, 0) from venda where ven_001 = :venda and emp_001 = :empresa",
                          {id_venda, id_empresa}, "", false);
        int coo_ecf = 0;
        try {
            coo_ecf = StrToIntDef(Trim(FDAZaECF->NumCupom()), 0);
        } catch (const std::exception&) {
            coo_ecf = 0;
        }
        if (coo_venda <= 0 || coo_ecf <= 0) {
            mensagem = coo_venda <= 0 ? "Esta venda não tem o número do cupom fiscal (COO): o cancelamento não foi enviado ao ECF."
                                      : "Não foi possível ler o número do último cupom (COO) do ECF: o cancelamento não foi enviado.";
            return false;
        }
        // The sale's closed coupon on record: the printer it was issued on. (The sale's number is the
        // printer's COO after the coupon, a linked card voucher's when one followed it.)
        TQuery q;
        AbreSQL(q,
                "select id_venda_ecf, numero_serie from venda_ecf where emp_001 = :empresa and ven_001 = :venda"
                " and situacao = 'F' order by id_venda_ecf desc limit 1",
                {id_empresa, id_venda});
        if (!q.Eof()) {
            const std::string serie = q.FieldByName("numero_serie").AsString();
            const std::string serie_ecf = Trim(FDAZaECF->NumSerie());
            if (serie != serie_ecf) {
                mensagem = Format("O cupom COO %d desta venda foi emitido no ECF %s e este ECF é o %s: o cancelamento "
                                  "não foi enviado.",
                                  {coo_venda, serie, serie_ecf});
                return false;
            }
            id_venda_ecf_ = q.FieldByName("id_venda_ecf").AsInteger();
        }
        if (coo_venda != coo_ecf) {
            mensagem = "Não é possível cancelar pois o ECF permite apenas o cancelamento do último cupom emitido, porém, "
                       "esta venda não foi o último movimento no ECF.";
            return false;
        }
        FDAZaECF->CancelaCupom(0);
        RegistraSituacao('C');
        // A cancelled coupon holds the sale's lines no more.
        ExecutaSQLParametros("update venda set ven_034 = :coo, conteudo_documento = null where ven_001 = :venda and"
                             " emp_001 = :empresa",
                             {IntToStr(coo_ecf), id_venda, id_empresa});
        return true;
    } catch (const std::exception& e) {
        mensagem = MensagemParaOperador(e.what());
        return false;
    }
}

// ---- the bridge ----

void GerarECF::DAZaTEFDAguardaResp(const std::string&, int, bool&) {
    const TDAZaTEFDTipo gp = FDAZaTef->GPAtual();
    if ((gp == TDAZaTEFDTipo::gpCliSiTef || gp == TDAZaTEFDTipo::gpVeSPague) && FDAZaTef->TecladoBloqueado())
        FDAZaTef->BloquearMouseTeclado(false);
    ProcessMessages();
}

void GerarECF::DAZaTEFDAntesCancelarTransacao(TDAZaTEFDResp&) {
    TECF& ecf = *FDAZaECF;
    try {
        switch (ecf.Estado()) {
            case estVenda:
            case estPagamento: Acerto().CancelaCupomAberto(); break;
            case estRelatorio: ecf.FechaRelatorio(); break;
            case estBloqueada:
            case estRequerZ:
            case estRequerX:
            case estNaoFiscal: ecf.CorrigeEstadoErro(); break;
            default: break;
        }
    } catch (const std::exception&) {
    }
}

void GerarECF::DAZaTEFDBloqueiaMouseTeclado(bool, bool& Tratado) { Tratado = false; }

void GerarECF::DAZaTEFDComandaECF(TDAZaTEFDOperacaoECF Operacao, TDAZaTEFDResp&, int& RetornoECF) {
    RegistraAprovacoesPendentes();
    TPonteECF ponte(*FDAZaECF, *FDAZaTef);
    ponte.rodape = ProjetoAtual().sInfoDevSistema1;
    ponte.ComandaECF(Operacao, RetornoECF);
    if (RetornoECF != 1) return;
    if (Operacao == TDAZaTEFDOperacaoECF::opeFechaCupom) FechouCupom();
    if (Operacao == TDAZaTEFDOperacaoECF::opeCancelaCupom) RegistraSituacao('C');
}

void GerarECF::DAZaTEFDComandaECFAbreVinculado(const std::string& COO, const std::string& IndiceECF, double Valor,
                                               int& RetornoECF) {
    TPonteECF(*FDAZaECF, *FDAZaTef).ComandaECFAbreVinculado(COO, IndiceECF, Valor, RetornoECF);
}

void GerarECF::DAZaTEFDComandaECFImprimeVia(TDAZaTEFDTipoRelatorio TipoRelatorio, int,
                                            const std::vector<std::string>& ImagemComprovante, int& RetornoECF) {
    TPonteECF(*FDAZaECF, *FDAZaTef).ComandaECFImprimeVia(TipoRelatorio, ImagemComprovante, RetornoECF);
}

void GerarECF::DAZaTEFDComandaECFPagamento(const std::string& IndiceECF, double Valor, int& RetornoECF) {
    RegistraAprovacoesPendentes();
    TPonteECF(*FDAZaECF, *FDAZaTef).ComandaECFPagamento(IndiceECF, Valor, RetornoECF);
}

void GerarECF::DAZaTEFDComandaECFSubtotaliza(double DescontoAcrescimo, int& RetornoECF) {
    TPonteECF(*FDAZaECF, *FDAZaTef).ComandaECFSubtotaliza(DescontoAcrescimo, ProjetoAtual().sInfoDevSistema2, RetornoECF);
}

void GerarECF::DAZaTEFDDepoisConfirmarTransacoes(TDAZaTEFDRespostasPendentes& RespostasPendentes) {
    for (int i = 0; i < RespostasPendentes.Count(); ++i) {
        TDAZaTEFResp& r = RespostasPendentes.Objects(i);
        for (const TransacaoTEFCupom& t : cds_transacoes_tef) {
            if (t.indice_tef != i) continue;
            ExecutaSQLParametros(
                " update encerravendaitem set tef_transacao=:transacao,  tef_confirmacao=:confirmacao, tef_rede=:rede,"
                " tef_campo_11=:campo11  where ite_001=:item and enc_001 in (select enc_001 from encerravenda where"
                " ven_001=:id_venda and emp_001=:id_empresa)",
                {r.NSU, r.Header + " ID: " + IntToStr(r.ID), r.Rede, r.LeInformacao(11, 0).AsString(), t.npagto, id_venda,
                 id_empresa});
            if (t.id_transacao > 0) MarcaCnfEnviadoTef(t.id_transacao);
        }
    }
}

void GerarECF::DAZaTEFDExibeMsg(TDAZaTEFDOperacaoMensagem Operacao, const std::string& Mensagem, int& AModalResult) {
    if (!TPonteECF(*FDAZaECF, *FDAZaTef).ExibeMsg(Operacao, Mensagem, AModalResult) &&
        Operacao == TDAZaTEFDOperacaoMensagem::opmDestaqueVia) {
        Ponto("vias");
        for (int i = 0; i < 15; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ProcessMessages();
        }
    }
    ProcessMessages();
}

void GerarECF::DAZaTEFDInfoECF(TDAZaTEFDInfoECF Operacao, std::string& RetornoECF) {
    TPonteECF(*FDAZaECF, *FDAZaTef).InfoECF(Operacao, RetornoECF);
}

void GerarECF::DAZaTEFDRestauraFocoAplicacao(bool& Tratado) { Tratado = false; }

}  // namespace vantre

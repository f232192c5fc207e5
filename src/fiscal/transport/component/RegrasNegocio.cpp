// The business rules of the NF-e and NFC-e: the subset of the authority's rejections checked
// before a document is sent, in a fixed order, each appending its code and reason. Amounts are
// summed and compared as whole ten-thousandths (the model's four decimals), so 0.10 + 0.20 is
// 0.30; the time of reception is the configured zone's now plus five minutes.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/util/DataHoraFuso.h"

namespace vantre {

namespace {

// Date-times count in days here, so one second is 1/86400 of the unit; 300 * kSegundo is five
// minutes and a plain 30 in the date checks is thirty days.
constexpr double kSegundo = 1.0 / 86400.0;

// An amount in ten-thousandths.
int64_t D4(double v) { return std::llround(v * 10000.0); }

// Text made up of blanks counts as empty. Checks that call empty() directly are stricter, since a
// single space there counts as informed.
bool Vazio(const std::string& s) { return Trim(s).empty(); }

// The absolute difference, rounded to nine decimals, above the tolerance.
bool DifereMaisQue(double a, double b, double tolerancia) {
    // The rounding strips binary noise before the comparison. 1.01 - 1.00 comes out slightly above
    // 0.01 in a double; rounded to nine decimals it equals 0.01 and stays within a tolerance of
    // 0.01.
    return std::round(std::fabs(a - b) * 1e9) / 1e9 > tolerancia;
}

// The number of the first two digits of a code ("3550308" gives 35); 0 when it has none.
int DoisPrimeiros(int codigo) {
    // A one-digit code is too short and a negative one such as -5 gives "-5", which is not all
    // digits, so both return 0. The foreign code 9999999 gives 99, which Local() relies on for
    // "EX".
    const std::string s = std::to_string(codigo);
    if (s.size() < 2 || !TextoSoDigitos(s.substr(0, 2))) return 0;
    return std::stoi(s.substr(0, 2));
}

// The IBGE code of a state; 0 for what is no Brazilian state.
int CodigoIBGE(const std::string& uf) { return std::max(UFToCUF(uf), 0); }

// The characters of a CNPJ or CPF without its mask (an alphanumeric CNPJ keeps its letters).
size_t TamanhoDocumento(const std::string& documento) { return CNPJCPFSemMascara(Trim(documento)).size(); }

// T is deduced from both the value and the list, so the list must hold the value's own type;
// mixing two enumerations does not compile.
template <class T>
bool UmDe(T v, std::initializer_list<T> lista) {
    for (T x : lista)
        if (x == v) return true;
    return false;
}

// Runs the rules over one document and gathers the rejections as text. No rule stops the run: each
// failure is appended and the next check goes on, so one call reports everything found. The item
// pass also fills the sums and flags that the totals pass compares with the declared values. An
// object serves one evaluation, because nothing resets those sums.
class Regras {
public:
    // R is taken once, so each date rule of the run compares with the same instant even if the
    // clock moves on meanwhile. The note and the configuration are held by reference and must
    // outlive the object.
    Regras(TNFe& nfe, TConfiguracoesNFe& config)
        : n(nfe), c(config), R(DataHoraFusoConfigurado(config) + 300 * kSegundo) {}

    // The order fixes the order of the messages, and Itens() must come before Totais(), which
    // reads the sums and flags it leaves. Moved ahead, Totais() would compare the declared totals
    // with zeros. A second call on the same object would add each item to the sums again.
    std::string Avaliar() {
        Gerais();
        if (n.Ide.modelo == 65) NFCe();
        if (n.Ide.modelo == 55) NFe();
        Autorizados();
        Itens();
        Totais();
        Pagamentos();
        return erros_;
    }

private:
    // Appends one line and returns, so the caller carries on with the next rule. An empty erros_
    // at the end is what marks the document as passing.
    void Falha(const std::string& mensagem) { erros_ += mensagem + "\r\n"; }
    // Completes a message that must end in an open "[nItem: "; for item 3 the line ends in
    // "[nItem: 3]".
    void FalhaItem(const std::string& mensagem, int nItem) {
        erros_ += mensagem + std::to_string(nItem) + "]\r\n";
    }
    bool NFCe65() const { return n.Ide.modelo == 65; }
    bool NFe55() const { return n.Ide.modelo == 55; }
    double Versao() const { return n.infNFe.Versao; }

    // Rebuilds the key from the document's fields and compares it piece by piece: state (2), year
    // (2), month (2), issuer (14), model (2), series (3), number (9), emission type (1) and
    // numeric code (8), 43 characters in all. An emission in March 2024 must show "2403" at offset
    // 2. The check digit that follows is left to ValidarChave() in Gerais().
    bool ChaveConfere() const {
        const std::string d = ChaveDoTexto(n.infNFe.ID);
        // Guards the substr calls below: with 43 characters the last piece, eight from offset 35,
        // is complete. A shorter key is reported as a mismatch.
        if (d.size() < 43) return false;
        std::string doc = CNPJCPFSemMascara(n.Emit.CNPJCPF);
        // The issuer's slot in the key is fourteen wide, so an 11-digit CPF gets three zeros on
        // the left before it is compared.
        if (doc.size() < 14) doc.insert(0, 14 - doc.size(), '0');
        const DateParts p = DecodeDateTime(n.Ide.dEmi);
        return d.substr(0, 2) == InteiroComZeros(n.Ide.cUF, 2) && d.substr(2, 2) == InteiroComZeros(p.Year % 100, 2) &&
               d.substr(4, 2) == InteiroComZeros(p.Month, 2) && d.substr(6, 14) == doc.substr(0, 14) &&
               d.substr(20, 2) == InteiroComZeros(n.Ide.modelo, 2) && d.substr(22, 3) == InteiroComZeros(n.Ide.serie, 3) &&
               d.substr(25, 9) == InteiroComZeros(n.Ide.nNF, 9) && d.substr(34, 1) == TipoEmissaoToStr(n.Ide.tpEmis) &&
               d.substr(35, 8) == InteiroComZeros(n.Ide.cNF, 8);
    }

    bool CodigoNumericoExcluido() const {
        // Repeated digits and running sequences. The last entry, 1234567, stands for 01234567: the
        // code is held as an integer, which drops the leading zero, and a literal written with
        // that zero would be read as octal.
        static constexpr int kExcluidos[] = {0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666,
                                             77777777, 88888888, 99999999, 12345678, 23456789, 34567890, 45678901,
                                             56789012, 67890123, 78901234, 89012345, 90123456, 1234567};
        // The numeric code may not simply repeat the document number either, whatever that number
        // is.
        if (n.Ide.cNF == n.Ide.nNF) return true;
        for (int e : kExcluidos)
            if (n.Ide.cNF == e) return true;
        return false;
    }

    // Shared by the pickup and delivery places, which differ in type but both have UF, cMun and
    // xMun. The caller passes the three rejection codes and their texts separately. The three
    // tests are independent, so one wrong place can append more than one message.
    template <class L>
    void Local(const L& local, const char* codEX, const char* codDig, const char* codUF, const std::string& msgEX,
               const std::string& msgDig, const std::string& msgUF) {
        if (local.UF == "EX" && local.cMun != 9999999) Falha(std::string(codEX) + msgEX);
        // The check digit is tested only when a municipality name is given, so a place left blank
        // raises nothing; foreign places are exempt, since their code is fixed by the test above.
        if (local.UF != "EX" && !local.xMun.empty() && !ValidarCodigoMunicipio(local.cMun))
            Falha(std::string(codDig) + msgDig);
        // The first two digits of a municipality code are its state's code. UF "SP" (35) with
        // 3304557 gives 33 and fails. For "EX" the expected prefix is 99, so 9999999 passes, while
        // 3550308 fails both here and in the first test.
        if (!local.UF.empty() && local.cMun > 0 &&
            DoisPrimeiros(local.cMun) != (local.UF == "EX" ? 99 : CodigoIBGE(local.UF)))
            Falha(std::string(codUF) + msgUF);
    }

    // Rules common to both models: version, key, dates, contingency, issuer, places and carrier.
    // Model-specific limits belong in NFCe() or NFe(), so that a document of the other model is
    // not held to them.
    void Gerais() {
        const TIde& ide = n.Ide;
        const TpcnTipoEmissao forma = c.Geral().FormaEmissao;
        if (Versao() < 3.1) Falha("701-Rejeição: Versão inválida");
        if (!ChaveConfere())
            Falha("502-Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos "
                  "correspondentes");
        if (CodigoNumericoExcluido()) Falha("897-Rejeição: Código numérico em formato inválido ");
        // Compares with the state set in the configuration, not with the address's UF; the
        // issuer's municipality is matched against its own UF further down, under 273.
        if (std::to_string(n.Emit.EnderEmit.cMun).substr(0, 2) != std::to_string(c.WebServices().UFCodigo()))
            Falha("226-Rejeição: Código da UF do Emitente diverge da UF autorizadora");
        // R already holds the five-minute margin: with the clock at 10:00, an emission at 10:04
        // passes and one at 10:06 is rejected.
        if (ide.dEmi > R) Falha("703-Rejeição: Data-Hora de Emissão posterior ao horário de recebimento");
        if (R - ide.dEmi > 30) Falha("228-Rejeição: Data de Emissão muito atrasada");
        if (!ValidarChave(n.infNFe.ID)) Falha("253-Rejeição: Digito Verificador da chave de acesso composta inválida");
        if (!ValidarCodigoMunicipio(ide.cMunFG)) Falha("270-Rejeição: Código Município do Fato Gerador: dígito inválido");
        if (DoisPrimeiros(ide.cMunFG) != CodigoIBGE(n.Emit.EnderEmit.UF))
            Falha("271-Rejeição: Código Município do Fato Gerador: difere da UF do emitente");
        // This and the next two rules tie the document's emission type to the configured one.
        // Types 3, 6 and 7 are refused while the configuration is normal, SCAN demands type 3, and
        // under either SVC the document may carry 6 or 7, not necessarily the one configured.
        if (UmDe(ide.tpEmis, {teSCAN, teSVCAN, teSVCRS}) && forma == teNormal)
            Falha("570-Rejeição: Tipo de Emissão 3, 6 ou 7 só é válido nas contingências SCAN/SVC");
        if (ide.tpEmis != teSCAN && forma == teSCAN)
            Falha("571-Rejeição: Tipo de Emissão informado diferente de 3 para contingência SCAN");
        if (UmDe(forma, {teSVCAN, teSVCRS}) && !UmDe(ide.tpEmis, {teSVCAN, teSVCRS}))
            Falha("713-Rejeição: Tipo de Emissão diferente de 6 ou 7 para contingência da SVC acessada");
        if (c.WebServices().Ambiente != ide.tpAmb)
            Falha("252-Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do ambiente da NF-e "
                  "difere do ambiente do Web Service)");
        if (UmDe(ide.procEmi, {peAvulsaFisco, peAvulsaContribuinte}) && ide.tpEmis != teNormal)
            Falha("370-Rejeição: Nota Fiscal Avulsa com tipo de emissão inválido");
        // Counterpart of the next rule: a normal emission may carry neither a justification nor a
        // contingency time, while the three contingency types listed below must carry the
        // justification.
        if (ide.tpEmis == teNormal && (!ide.xJust.empty() || !ide.dhCont.IsZero()))
            Falha("556-Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal");
        if (UmDe(ide.tpEmis, {teContingencia, teFSDA, teOffLine}) && ide.xJust.empty())
            Falha("557-A Justificativa de entrada em contingência deve ser informada");
        if (ide.dhCont > R) Falha("558-Rejeição: Data de entrada em contingência posterior a data de recebimento");
        // The Value > 0 test is needed because an unset date is zero, which would otherwise lie
        // far more than thirty days before R and reject each normal emission. The check above
        // needs no such guard, as zero is never later than R.
        if (ide.dhCont.Value > 0 && R - ide.dhCont > 30)
            Falha("569-Rejeição: Data de entrada em contingência muito atrasada");

        const TEmit& emit = n.Emit;
        if (!ValidarCNPJouCPF(emit.CNPJCPF)) Falha("207-Rejeição: CNPJ do emitente inválido");
        if (!ValidarCodigoMunicipio(emit.EnderEmit.cMun))
            Falha("272-Rejeição: Código Município do Emitente: dígito inválido");
        if (DoisPrimeiros(emit.EnderEmit.cMun) != CodigoIBGE(emit.EnderEmit.UF))
            Falha("273-Rejeição: Código Município do Emitente: difere da UF do emitente");
        if (emit.IE.empty()) Falha("229-Rejeição: IE do emitente não informada");
        if (!ValidarIE(emit.IE, emit.EnderEmit.UF)) Falha("209-Rejeição: IE do emitente inválida ");
        // Only a document longer than 13 characters is tested as a CNPJ, so an empty recipient or
        // a CPF passes here. The recipient's CPF is checked in NFe().
        if (TamanhoDocumento(n.Dest.CNPJCPF) > 13 && !ValidarCNPJ(n.Dest.CNPJCPF))
            Falha("208-Rejeição: CNPJ do destinatário inválido");

        Local(n.Retirada, "513", "276", "277",
              "-Rejeição: Código Município do Local de Retirada deve ser 9999999 para UF retirada = \"EX\"",
              "-Rejeição: Código Município do Local de Retirada: dígito inválido",
              "-Rejeição: Código Município do Local de Retirada: difere da UF do Local de Retirada");
        Local(n.Entrega, "515", "278", "279",
              "-Rejeição: Código Município do Local de Entrega deve ser 9999999 para UF entrega = \"EX\"",
              "-Rejeição: Código Município do Local de Entrega: dígito inválido",
              "-Rejeição: Código Município do Local de Entrega: difere da UF do Local de Entrega");

        const TTransporta& t = n.Transp.Transporta;
        // The length picks the validator: 14 characters go to the CNPJ check, 11 or fewer to the
        // CPF check below. A blank document is skipped by both, since the carrier is optional
        // here.
        if (!Vazio(t.CNPJCPF) && TamanhoDocumento(t.CNPJCPF) > 13 && !ValidarCNPJ(t.CNPJCPF))
            Falha("542-Rejeição: CNPJ do Transportador inválido");
        if (!Vazio(t.CNPJCPF) && TamanhoDocumento(t.CNPJCPF) < 12 && !ValidarCPF(t.CNPJCPF))
            Falha("543-Rejeição: CPF do Transportador inválido");
        // The state registration is validated by the rules of its state, so a registration without
        // a UF is reported on its own before the validation that needs it.
        if (!Vazio(t.IE) && Vazio(t.UF)) Falha("559-Rejeição: UF do Transportador não informada");
        if (!Vazio(t.IE) && !ValidarIE(t.IE, t.UF)) Falha("544-Rejeição: IE do Transportador inválida");
    }

    // The consumer note is mostly defined by what it must not hold, so many of these rules reject
    // a group merely for being filled. Home delivery is the exception that runs through the
    // method: it lifts the bans on freight and carrier data and makes the carrier and an address
    // mandatory instead.
    void NFCe() {
        const TIde& ide = n.Ide;
        const bool domicilio = ide.indPres == pcEntregaDomicilio;
        // R is five minutes ahead, so ten minutes before R leaves five minutes of delay: with the
        // clock at 10:00, R is 10:05 and an emission before 9:55 is late. Off-line contingency is
        // not in the list, as such notes are sent after the sale.
        if (ide.dEmi < R - 600 * kSegundo && UmDe(ide.tpEmis, {teNormal, teSCAN, teSVCAN, teSVCRS}))
            Falha("704-Rejeição: NFC-e com Data-Hora de emissão atrasada");
        if (!ide.dSaiEnt.IsZero()) Falha("705-Rejeição: NFC-e com data de entrada/saída");
        if (ide.tpNF == tnEntrada) Falha("706-Rejeição: NFC-e para operação de entrada");
        if (ide.idDest != doInterna) Falha("707-NFC-e para operação interestadual ou com o exterior");
        if (!UmDe(ide.tpImp, {tiNFCe, tiMsgEletronica})) Falha("709-Rejeição: NFC-e com formato de DANFE inválido");
        if (ide.tpEmis == teSCAN) Falha("782-Rejeição: NFC-e não é autorizada pelo SCAN");
        if (UmDe(ide.tpEmis, {teSVCAN, teSVCRS})) Falha("783-Rejeição: NFC-e não é autorizada pela SVC");
        if (ide.finNFe != fnNormal) Falha("715-Rejeição: Rejeição: NFC-e com finalidade inválida");
        if (ide.indFinal == cfNao) Falha("716-Rejeição: NFC-e em operação não destinada a consumidor final");
        if (!UmDe(ide.indPres, {pcPresencial, pcEntregaDomicilio}))
            Falha("717-Rejeição: NFC-e em operação não presencial");
        // The states that refuse home delivery: none is known, so the list holds only "XX".
        if (domicilio && n.Emit.EnderEmit.UF == "XX")
            Falha("785-Rejeição: NFC-e com entrega a domicílio não permitida pela UF");
        if (ide.NFref.Count() > 0) Falha("708-Rejeição: NFC-e não pode referenciar documento fiscal");
        if (!Vazio(n.Emit.IEST)) Falha("718-Rejeição: NFC-e não deve informar IE de Substituto Tributário");
        // One street is enough, either in the delivery place or in the recipient's address; the
        // rejection needs both blank.
        if (domicilio && Vazio(n.Entrega.xLgr) && Vazio(n.Dest.EnderDest.xLgr))
            Falha("787-Rejeição: NFC-e de entrega a domicílio sem a identificação do destinatário");
        if (n.Dest.indIEDest != inNaoContribuinte) Falha("789-Rejeição: NFC-e para destinatário contribuinte de ICMS");
        if (!Vazio(n.Dest.IE)) Falha("729-Rejeição: NFC-e com informação da IE do destinatário");
        if (!Vazio(n.Dest.ISUF)) Falha("730-Rejeição: NFC-e com Inscrição Suframa");

        const TTransp& tr = n.Transp;
        const TTransporta& t = tr.Transporta;
        if (tr.modFrete != mfSemFrete && !domicilio) Falha("753-Rejeição: NFC-e com Frete");
        // Mirror image of the next rule: without home delivery a single filled carrier field is
        // rejected, with it the carrier's document and name are both required.
        if (!domicilio && (!Vazio(t.CNPJCPF) || !Vazio(t.xNome) || !Vazio(t.IE) || !Vazio(t.xEnder) ||
                           !Vazio(t.xMun) || !Vazio(t.UF)))
            Falha("754-Rejeição: NFC-e com dados do Transportador");
        if (domicilio && (Vazio(t.CNPJCPF) || Vazio(t.xNome)))
            Falha("786-Rejeição: NFC-e de entrega a domicílio sem dados do Transportador");
        const TretTransp& ret = tr.retTransp;
        // Numeric fields count as informed only above zero, so a group present in the model with
        // zeros in it passes.
        if (ret.vServ > 0 || ret.vBCRet > 0 || ret.pICMSRet > 0 || ret.vICMSRet > 0 || !Vazio(ret.CFOP) ||
            ret.cMunFG > 0)
            Falha("755-Rejeição: NFC-e com dados de Retenção do ICMS no Transporte");
        if (!Vazio(tr.veicTransp.placa) || !Vazio(tr.veicTransp.UF) || !Vazio(tr.veicTransp.RNTC))
            Falha("756-Rejeição: NFC-e com dados do veículo de Transporte");
        if (tr.Reboque.Count() > 0) Falha("757-Rejeição: NFC-e com dados de Reboque do veículo de Transporte");
        if (!Vazio(tr.vagao)) Falha("758-Rejeição: NFC-e com dados do Vagão de Transporte");
        if (!Vazio(tr.balsa)) Falha("759-Rejeição: NFC-e com dados da Balsa de Transporte");
        const TFat& fat = n.Cobr.Fat;
        // A number, a positive amount or a single installment is enough to count as billing data.
        // The installment checks therefore sit in NFe() alone.
        if (!Vazio(fat.nFat) || fat.vOrig > 0 || fat.vDesc > 0 || fat.vLiq > 0 || n.Cobr.Dup.Count() > 0)
            Falha("760-Rejeição: NFC-e com dados de cobrança (Fatura, Duplicata)");
        if (n.pag.Count() == 0) Falha("769-Rejeição: NFC-e deve possuir o grupo de Formas de Pagamento");
        // Joining the three trimmed texts tests them at once: the result is empty only if each of
        // them is blank.
        if (!(Trim(n.compra.xNEmp) + Trim(n.compra.xPed) + Trim(n.compra.xCont)).empty())
            Falha("762-Rejeição: NFC-e com dados de compras (Empenho, Pedido, Contrato)");
        if (!Vazio(n.cana.safra) || !Vazio(n.cana.ref) || n.cana.fordia.Count() > 0 || n.cana.deduc.Count() > 0)
            Falha("763-Rejeição: NFC-e com dados de aquisição de Cana");
    }

    // Runs in stages that end in early returns: rules for each version, then those from version 4
    // on, then the billing rules, which apply to normal and complementary notes alone. A rule
    // added below a return silently stops applying to the documents that left there.
    void NFe() {
        const TIde& ide = n.Ide;
        const TDest& dest = n.Dest;
        const std::string& ufDest = dest.EnderDest.UF;
        const std::string& ufEmit = n.Emit.EnderEmit.UF;
        // No zero test is needed here, as an unset date minus R is negative. The next two rules
        // look backwards and would take an unset date as very old, so they check IsZero() first.
        if (ide.dSaiEnt - R > 30) Falha("504-Rejeição: Data de Entrada/Saída posterior ao permitido");
        if (!ide.dSaiEnt.IsZero() && R - ide.dSaiEnt > 30)
            Falha("505-Rejeição: Data de Entrada/Saída anterior ao permitido");
        if (!ide.dSaiEnt.IsZero() && ide.dEmi > ide.dSaiEnt) Falha("506-Rejeição: Data de Saída menor que a Data de Emissão");
        if (UmDe(ide.tpImp, {tiNFCe, tiMsgEletronica})) Falha("710-Rejeição: NF-e com formato de DANFE inválido");
        if (ide.tpEmis == teOffLine) Falha("711-Rejeição: NF-e com contingência off-line");
        const bool complementar = ide.finNFe == fnComplementar;
        if (complementar && ide.NFref.Count() == 0) Falha("254-Rejeição: NF-e complementar não possui NF referenciada");
        if (complementar && ide.NFref.Count() > 1) Falha("255-Rejeição: NF-e complementar possui mais de uma NF referenciada");
        // Exactly one reference is required, so index 0 exists and is the only one to compare;
        // zero or several have been reported above.
        if (complementar && ide.NFref.Count() == 1) {
            const TNFrefCollectionItem& ref = ide.NFref[0];
            // A reference has two forms, RefNF and RefNFP, and the one not in use has an empty
            // document and is skipped. Documents are compared as written, without removing a mask.
            if ((!ref.RefNF.CNPJ.empty() && ref.RefNF.CNPJ != n.Emit.CNPJCPF) ||
                (!ref.RefNFP.CNPJCPF.empty() && ref.RefNFP.CNPJCPF != n.Emit.CNPJCPF))
                Falha("269-Rejeição: CNPJ Emitente da NF Complementar difere do CNPJ da NF Referenciada");
            const int ufCodigo = CodigoIBGE(ufEmit);
            // A number above zero tells which form is filled; without that test the zero state
            // code of the unused form would be taken as a different state.
            if ((ref.RefNF.nNF > 0 && ref.RefNF.cUF != ufCodigo) || (ref.RefNFP.nNF > 0 && ref.RefNFP.cUF != ufCodigo))
                Falha("678-Rejeição: NF referenciada com UF diferente da NF-e complementar");
        }
        if (ide.finNFe == fnDevolucao && ide.NFref.Count() == 0)
            Falha("321-Rejeição: NF-e devolução não possui NF referenciada");
        if (ide.indPres == pcEntregaDomicilio) Falha("794-Rejeição: NF-e com indicativo de NFC-e com entrega a domicílio");
        const size_t tamanhoDest = TamanhoDocumento(dest.CNPJCPF);
        // Covers what Gerais() leaves out: up to 11 characters are validated as a CPF, while over
        // 13 were already tested there as a CNPJ. Blank is allowed at this point, and the next
        // rule refuses it for interstate operations.
        if (tamanhoDest > 0 && tamanhoDest <= 11 && !ValidarCPF(dest.CNPJCPF))
            Falha("237-Rejeição: CPF do destinatário inválido");
        if (ide.idDest == doInterestadual && Vazio(dest.CNPJCPF))
            Falha("721-Rejeição: Operação interestadual deve informar CNPJ ou CPF");
        if (ide.idDest == doInterna && !Vazio(dest.idEstrangeiro) && ide.indFinal != cfConsumidorFinal)
            Falha("723-Rejeição: Operação interna com idEstrangeiro informado deve ser para consumidor final");
        if (Vazio(dest.xNome)) Falha("724-Rejeição: NF-e sem o nome do destinatário");
        if (Vazio(dest.EnderDest.xLgr)) Falha("726-Rejeição: NF-e sem a informação de endereço do destinatário");
        if (ufDest == "EX" && dest.EnderDest.cMun != 9999999)
            Falha("509-Rejeição: Informado código de município diferente de \"9999999\" para operação com o exterior");
        if (ide.idDest == doExterior && ufDest != "EX") Falha("727-Rejeição: Operação com Exterior e UF diferente de EX");
        if (ide.idDest == doInterestadual && ufDest == "EX")
            Falha("771-Rejeição: Operação Interestadual e UF de destino com EX");
        // An internal operation may still name a recipient from another state when the buyer is
        // present at the sale, hence the exception.
        if (ide.idDest == doInterna && ufDest != ufEmit && ide.indPres != pcPresencial)
            Falha("773-Rejeição: Operação Interna e UF de destino difere da UF do emitente - não presencial");
        if (ide.idDest == doExterior && dest.indIEDest != inNaoContribuinte)
            Falha("790-Rejeição: Operação com Exterior para destinatário Contribuinte de ICMS");
        // The payment group changes sides with the version: forbidden below 4, required from 4 on.
        // The return below then keeps older documents away from the rules that follow.
        if (Versao() < 4 && n.pag.Count() > 0) Falha("768-Rejeição: NF-e não deve possuir o grupo de Formas de Pagamento");
        if (Versao() >= 4 && n.pag.Count() == 0) Falha("769-Rejeição: NF-e deve possuir o grupo de Formas de Pagamento");
        if (Versao() < 4) return;

        const TTransp& tr = n.Transp;
        if (ide.indPres == pcPresencialForaEstabelecimento && ide.NFref.Count() == 0)
            Falha("864-Rejeição: NF-e com indicativo de Operação presencial, fora do estabelecimento e não informada NF "
                  "referenciada");
        if (ide.idDest == doInterestadual && (!Vazio(tr.veicTransp.placa) || !Vazio(tr.veicTransp.UF) ||
                                              !Vazio(tr.veicTransp.RNTC) || tr.Reboque.Count() > 0))
            Falha("868-Rejeição: Grupos Veiculo Transporte e Reboque não devem ser informados");
        if (!UmDe(ide.finNFe, {fnNormal, fnComplementar})) return;

        const TFat& fat = n.Cobr.Fat;
        // Works in whole ten-thousandths, so the subtraction is exact: 100.00 less 10.00 is
        // 1000000 - 100000 = 900000, which must be the net value. A note with no invoice has three
        // zeros and passes.
        if (D4(fat.vOrig) < D4(fat.vDesc))
            Falha("895-Rejeição: Valor do Desconto da Fatura maior que Valor Original da Fatura");
        if (D4(fat.vLiq) != D4(fat.vOrig) - D4(fat.vDesc))
            Falha("896-Rejeição: Valor Liquido da Fatura difere do Valor Original menos o Valor do Desconto");
        // Due dates are compared with the day of emission. With the time kept, an installment due
        // at midnight of the same day would come before a note issued at 14:30.
        const TDateTime emissao = DateOf(ide.dEmi);
        // Starting from the emission day lets the first installment go through the same order test
        // as the others. A first due date before the emission therefore appends both 894 and 867;
        // equal dates are accepted.
        TDateTime anterior = emissao;
        int64_t soma = 0;
        for (const TDupCollectionItem& d : n.Cobr.Dup) {
            if (d.nDup.empty()) Falha("857-Rejeição: Número da parcela inválido ou não informado");
            if (d.dVenc < emissao)
                Falha("894-Rejeição: Data de vencimento da parcela não informada ou menor que Data de Emissão");
            if (d.dVenc < anterior)
                Falha("867-Rejeição: Data de vencimento da parcela não informada ou menor que a Data de vencimento da "
                      "parcela anterior");
            anterior = d.dVenc;
            soma += D4(d.vDup);
        }
        // Sums below the invoice value are rejected, and larger ones pass. For a net value of
        // 90.00, three installments of 30.00 give 900000 and pass, while three of 29.99 give
        // 899700 and fail. The second half compares with original less discount, so it also works
        // when the net value is zero.
        if (n.Cobr.Dup.Count() > 0 &&
            ((D4(fat.vLiq) > 0 && soma < D4(fat.vLiq)) || soma < D4(fat.vOrig) - D4(fat.vDesc)))
            Falha("872-Rejeição: Soma do valor das parcelas difere do Valor Líquido da Fatura");
    }

    void Autorizados() {
        for (const TautXMLCollectionItem& a : n.autXML) {
            const size_t t = TamanhoDocumento(a.CNPJCPF);
            // The two length tests are complementary, so each entry goes to exactly one validator;
            // an empty entry has length 0 and goes to the CPF check.
            if (t <= 11 && !ValidarCPF(a.CNPJCPF)) Falha("325-Rejeição: CPF autorizado para download inválido");
            if (t > 11 && !ValidarCNPJ(a.CNPJCPF)) Falha("323-Rejeição: CNPJ autorizado para download inválido");
        }
    }

    // One pass over the items does two jobs: it checks each item and adds its amounts to the sums
    // that Totais() compares. A failed check must not skip the rest of the loop body, or the item
    // would be missing from the sums and raise false differences in the totals.
    void Itens() {
        static constexpr int kGLP = 210203001;
        static const char* const kCFOPNFCe[] = {"5101", "5102", "5103", "5104", "5115",
                                                "5405", "5656", "5667", "5933", "5949"};
        for (const TDetCollectionItem& det : n.Det) {
            const TProd& p = det.Prod;
            const TImposto& imp = det.Imposto;
            const TICMS& icms = imp.ICMS;
            const int item = p.nItem;
            const std::string ncm = Trim(p.NCM);
            // Marks an item as a service by the NCM "00" or by a service list code. It decides
            // below which PIS and COFINS sums receive the item and whether its value counts as
            // product.
            const bool servico = ncm == "00" || !Vazio(imp.ISSQN.cListServ);

            if (ncm != "00" && Vazio(imp.ISSQN.cListServ) && ncm.size() < 8)
                FalhaItem("777-Rejeição: Obrigatória a informação do NCM completo [nItem: ", item);

            // Item groups that a consumer note may not carry. The tests overlap on purpose of
            // reporting each code: CST 51 appends both 766 and 740, and a CFOP starting with 3
            // appends both 725 and 743.
            if (NFCe65()) {
                if (UmDe(icms.CSOSN, {csosn101, csosn201, csosn202, csosn203}))
                    FalhaItem("383-Rejeição: NFC-e Item com CSOSN indevido [nItem: ", item);
                if (UmDe(icms.CST, {cst10, cst30, cst50, cst51, cst70}))
                    FalhaItem("766-Rejeição: NFC-e Item com CST indevido [nItem: ", item);
                // Only a code of the list passes ("5.102" counts by its digits; "510" is none).
                const std::string cfop = SomenteDigitos(p.CFOP);
                bool listado = false;
                for (const char* codigo : kCFOPNFCe) listado = listado || cfop == codigo;
                if (!listado) FalhaItem("725-Rejeição: NFC-e com CFOP inválido [nItem: ", item);
                if (p.IndTot == itNaoSomaTotalNFe)
                    FalhaItem("774-Rejeição: NFC-e com indicador de item não participante do total [nItem: ", item);
                if (!p.veicProd.chassi.empty()) FalhaItem("736-Rejeição: NFC-e com grupo de Veículos novos [nItem: ", item);
                if (p.med.Count() > 0) FalhaItem("737-Rejeição: NFC-e com grupo de Medicamentos [nItem: ", item);
                if (p.arma.Count() > 0) FalhaItem("738-Rejeição: NFC-e com grupo de Armamentos [nItem: ", item);
                if (!p.nRECOPI.empty()) FalhaItem("348-Rejeição: NFC-e com grupo RECOPI [nItem: ", item);
                if (icms.CST == cst51) FalhaItem("740-Rejeição: NFC-e com CST 51-Diferimento [nItem: ", item);
                if (UmDe(icms.CST, {cstPart10, cstPart90}))
                    FalhaItem("741-Rejeição: NFC-e com Partilha de ICMS entre UF [nItem: ", item);
                const TIPI& ipi = imp.IPI;
                if (!ipi.cEnq.empty() || ipi.vBC != 0 || ipi.qUnid != 0 || ipi.vUnid != 0 || ipi.pIPI != 0 || ipi.vIPI != 0)
                    FalhaItem("742-Rejeição: NFC-e com grupo do IPI [nItem: ", item);
                const TII& ii = imp.II;
                if (ii.vBc > 0 || ii.vDespAdu > 0 || ii.vII > 0 || ii.vIOF > 0 || p.CFOP.starts_with("3"))
                    FalhaItem("743-Rejeição: NFC-e com grupo do II [nItem: ", item);
                const TPISST& pst = imp.PISST;
                if (pst.vBc > 0 || pst.pPis > 0 || pst.qBCProd > 0 || pst.vAliqProd > 0 || pst.vPIS > 0)
                    FalhaItem("746-Rejeição: NFC-e com grupo do PIS-ST [nItem: ", item);
                const TCOFINSST& cst = imp.COFINSST;
                if (cst.vBC > 0 || cst.pCOFINS > 0 || cst.qBCProd > 0 || cst.vAliqProd > 0 || cst.vCOFINS > 0)
                    FalhaItem("749-Rejeição: NFC-e com grupo da COFINS-ST [nItem: ", item);
            }

            // Written as a negated comparison so that zero, a negative amount and a not-a-number
            // value are all refused.
            if (NFe55() && Versao() >= 4 && p.comb.cProdANP == kGLP && !(p.comb.vPart > 0))
                FalhaItem("856-Rejeição: Campo valor de partida não preenchido para produto GLP [nItem: ", item);

            const bool normal = n.Ide.finNFe == fnNormal;
            // Allows a cent of rounding: 3 x 3.333 is 9.999, and a declared 10.00 passes with a
            // difference of 0.001. Other purposes, such as complementary notes, are exempt, as
            // their values need not be price times quantity.
            if (normal && DifereMaisQue(p.vProd, p.vUnCom * p.qCom, 0.01))
                FalhaItem("629-Rejeição: Valor do Produto difere do produto Valor Unitário de Comercialização e "
                          "Quantidade Comercial [nItem: ",
                          item);
            // The commercial and the taxable unit may differ but must reach the same value: one
            // box at 120.00 or twelve bottles at 10.00.
            if (normal && DifereMaisQue(p.vProd, p.vUnTrib * p.qTrib, 0.01))
                FalhaItem("630-Rejeição: Valor do Produto difere do produto Valor Unitário de Tributação e Quantidade "
                          "Tributável [nItem: ",
                          item);
            // Rate is a percentage: a base of 200.00 at 18 gives 36.00, and 36.01 still passes.
            // The test is limited to the four CST values listed; the others are not recalculated.
            if (UmDe(icms.CST, {cst00, cst10, cst20, cst70}) && normal &&
                DifereMaisQue(icms.vICMS, icms.pICMS * icms.vBC / 100, 0.01))
                FalhaItem("528-Rejeição: Valor do ICMS difere do produto BC e Alíquota [nItem: ", item);
            if (icms.motDesICMS == mdiSuframa && n.Dest.ISUF.empty())
                FalhaItem("625-Rejeição: Inscrição SUFRAMA deve ser informada na venda com isenção para ZFM [nItem: ",
                          item);
            const TISSQN& iss = imp.ISSQN;
            // Any filled ISSQN field counts as service taxation and then needs the issuer's
            // municipal registration, even if the item is not otherwise marked as a service.
            if (n.Emit.IM.empty() && (iss.vBC > 0 || iss.vAliq > 0 || iss.vISSQN > 0 || iss.cMunFG >= 1 ||
                                      !iss.cListServ.empty()))
                FalhaItem("530-Rejeição: Operação com tributação de ISSQN sem informar a Inscrição Municipal [nItem: ",
                          item);
            if (iss.cMunFG > 0 && !ValidarCodigoMunicipio(iss.cMunFG))
                FalhaItem("287-Rejeição: Código Município do FG - ISSQN: dígito inválido [nItem: ", item);

            if (Versao() >= 4) ItemLeiaute4(det);

            // The sums of the totals.
            sTotTrib_ += D4(imp.vTotTrib);
            // Each amount is converted before it is added, so the sums are integers with no drift
            // however many items there are. This first group, down to the PIS and COFINS split,
            // takes every item, whether or not it is marked as part of the note's total.
            sFrete_ += D4(p.vFrete);
            sSeg_ += D4(p.vSeg);
            sOutro_ += D4(p.vOutro);
            sDesc_ += D4(p.vDesc);
            sII_ += D4(imp.II.vII);
            sIPI_ += D4(imp.IPI.vIPI);
            sIPIDevol_ += D4(det.vIPIDevol);
            sICMSDeson_ += D4(icms.vICMSDeson);
            // The declared totals keep PIS and COFINS on services apart from those on goods, so
            // each item must go to one side only; Totais() checks the two sides under different
            // codes.
            if (servico) {
                sPISServ_ += D4(imp.PIS.vPIS);
                sCOFINSServ_ += D4(imp.COFINS.vCOFINS);
            } else {
                sPIS_ += D4(imp.PIS.vPIS);
                sCOFINS_ += D4(imp.COFINS.vCOFINS);
            }
            // An item flagged as outside the total adds nothing to these sums, so its ICMS base
            // and product value must also be absent from the declared totals.
            if (p.IndTot == itSomaTotalNFe) {
                sBC_ += D4(icms.vBC);
                sICMS_ += D4(icms.vICMS);
                sBCST_ += D4(icms.vBCST);
                sICMSST_ += D4(icms.vICMSST);
                sFCP_ += D4(icms.vFCP);
                sFCPST_ += D4(icms.vFCPST);
                sFCPSTRet_ += D4(icms.vFCPSTRet);
                // PIS-ST and COFINS-ST enter the note's total only when the item says they compose
                // it; they are used in the calculation of the total and have no comparison of
                // their own.
                if (imp.PISST.indSomaPISST == ispPISSTCompoe) sPISST_ += D4(imp.PISST.vPIS);
                if (imp.COFINSST.indSomaCOFINSST == iscCOFINSSTCompoe) sCOFINSST_ += D4(imp.COFINSST.vCOFINS);
                // Service values reach the total through the declared vServ in Totais(), so adding
                // them here would count them twice. Adjustment notes are the exception and add
                // them as product.
                if (!servico || n.Ide.finNFe == fnAjuste) sProd_ += D4(p.vProd);
            }
            // One item is enough to set any of these three for the whole note, and nothing clears
            // them. In Totais() they choose the formula, skip the check of the final total and
            // lift the interstate rule 772.
            if (p.veicProd.tpOP == toFaturamentoDireto) faturamentoDireto_ = true;
            if (p.CFOP.starts_with("3")) importacao_ = true;
            if (!p.comb.UFcons.empty() && p.comb.UFcons != n.Emit.EnderEmit.UF) consumoEmOutraUF_ = true;
        }
    }

    // Item rules that hold from version 4 on, for both models; the caller tests the version. It
    // only appends messages and leaves the sums alone.
    void ItemLeiaute4(const TDetCollectionItem& det) {
        static constexpr int kGLP = 210203001;
        const TProd& p = det.Prod;
        const int item = p.nItem;
        // "SEM GTIN" is the declared absence of a barcode and counts as not informed, so it goes
        // through no digit or prefix check.
        auto gtinInformado = [](const std::string& g) { return !Vazio(g) && Trim(g) != "SEM GTIN"; };
        // The two barcodes go together: if one holds a real GTIN the other must as well. A valid
        // cEAN with "SEM GTIN" in cEANTrib appends 885, and the reverse appends 886.
        if (gtinInformado(p.cEAN)) {
            if (!ValidarGTIN(p.cEAN)) FalhaItem("611-Rejeição: GTIN (cEAN) inválido [nItem: ", item);
            if (!ValidarPrefixoGTIN(p.cEAN)) FalhaItem("882-Rejeição: GTIN (cEAN) com prefixo inválido [nItem: ", item);
            if (!gtinInformado(p.cEANTrib))
                FalhaItem("885-Rejeição: GTIN informado, mas não informado o GTIN da unidade tributável [nItem: ", item);
        }
        if (gtinInformado(p.cEANTrib)) {
            if (!ValidarGTIN(p.cEANTrib))
                FalhaItem("612-Rejeição: GTIN da unidade tributável (cEANTrib) inválido [nItem: ", item);
            if (!ValidarPrefixoGTIN(p.cEANTrib))
                FalhaItem("884-Rejeição: GTIN da unidade tributável (cEANTrib) com prefixo inválido [nItem: ", item);
            if (!gtinInformado(p.cEAN))
                FalhaItem("886-Rejeição: GTIN da unidade tributável informado, mas não informado o GTIN [nItem: ", item);
        }
        // Unlike the lambda above, this refuses only a blank field: a product without a barcode
        // must say "SEM GTIN" to pass.
        if (Vazio(p.cEAN)) FalhaItem("889-Rejeição: Obrigatória a informação do GTIN para o produto [nItem: ", item);
        if (p.indEscala == ieNaoRelevante && p.CNPJFab.empty())
            FalhaItem("879-Rejeição: Informado item Produzido em Escala NÃO Relevante e não informado CNPJ do "
                      "Fabricante [nItem: ",
                      item);
        if (!p.CNPJFab.empty() && !ValidarCNPJ(p.CNPJFab))
            FalhaItem("489-Rejeição: CNPJFab informado inválido (DV ou zeros) [nItem: ", item);
        if (p.comb.cProdANP == kGLP && UpperCase(p.uTrib) != "KG")
            FalhaItem("854-Rejeição: Unidade Tributável (tag:uTrib) incompatível com produto informado [nItem: ", item);
        for (const TRastroCollectionItem& r : p.rastro) {
            // The manufacture date is measured against the emission time, not R. An expiry on the
            // same day as manufacture is accepted, because only an earlier one is refused.
            if (r.dFab > n.Ide.dEmi) FalhaItem("877-Rejeição: Data de fabricação maior que a data de processamento [nItem: ", item);
            if (r.dVal < r.dFab) FalhaItem("870-Rejeição: Data de validade incompatível com data de fabricação [nItem: ", item);
        }
        static const char* const kCFOPSemRastro[] = {"5922", "6922", "5118", "6118", "5119", "6119", "5120", "6120"};
        for (const TmedCollectionItem& m : p.med) {
            bool cfopIsento = false;
            // The loop variable hides the member c, so the configuration cannot be reached inside
            // this loop. The CFOP is compared as written, unlike the digits-only comparison in
            // Itens().
            for (const char* c : kCFOPSemRastro) cfopIsento = cfopIsento || p.CFOP == c;
            // All conditions must hold for a rejection: a registered medicine with no tracking
            // group, on a normal outgoing note, not sold by internet or telephone and with none of
            // the exempt CFOPs. It sits inside the loop, so it is appended once per such medicine
            // entry.
            if (!m.cProdANVISA.empty() && p.rastro.Count() == 0 && n.Ide.finNFe == fnNormal &&
                !UmDe(n.Ide.indPres, {pcInternet, pcTeleatendimento}) && !cfopIsento && n.Ide.tpNF == tnSaida)
                FalhaItem("873-Rejeição: Operação com medicamentos e não informado os campos de rastreabilidade [nItem: ",
                          item);
        }
        if (p.comb.cProdANP != kGLP && (p.comb.pGLP > 0 || p.comb.pGNn > 0 || p.comb.pGNi > 0))
            FalhaItem("461-Rejeição: Informado campos de percentual de GLP e/ou GLGNn e/ou GLGNi para produto diferente "
                      "de GLP [nItem: ",
                      item);
        // The three shares are added in ten-thousandths so that the sum can be tested for
        // equality: 60.5 + 30.25 + 9.25 becomes 605000 + 302500 + 92500 = 1000000, which is
        // D4(100).
        if (p.comb.cProdANP == kGLP && D4(p.comb.pGLP) + D4(p.comb.pGNn) + D4(p.comb.pGNi) != D4(100))
            FalhaItem("855-Rejeição: Somatório percentuais de GLP derivado do petróleo, GLGNn e GLGNi diferente de 100 "
                      "[nItem: ",
                      item);
    }

    // Compares the declared totals with the sums left by Itens(). Most must match to the
    // ten-thousandth; the product total and the note's total have a small margin. A new total
    // needs its sum added in Itens() under the right condition, as well as its comparison here.
    void Totais() {
        const TICMSTot& t = n.Total.ICMSTot;
        const TISSQNtot& iss = n.Total.ISSQNtot;
        const std::string& ufEmit = n.Emit.EnderEmit.UF;
        // The rejection needs recipient and delivery both in the issuer's state and a recipient
        // other than the issuer. From version 4 on, fuel consumed in another state is accepted,
        // which is what consumoEmOutraUF_ records.
        if (n.Ide.idDest == doInterestadual && n.Dest.EnderDest.UF == ufEmit && n.Dest.CNPJCPF != n.Emit.CNPJCPF &&
            n.Entrega.UF == ufEmit && !(Versao() >= 4 && consumoEmOutraUF_))
            Falha("772-Rejeição: Operação Interestadual e UF de destino igual à UF do emitente");
        if (sBC_ != D4(t.vBC)) Falha("531-Rejeição: Total da BC ICMS difere do somatório dos itens");
        if (sICMS_ != D4(t.vICMS)) Falha("532-Rejeição: Total do ICMS difere do somatório dos itens");
        if (sICMSDeson_ != D4(t.vICMSDeson)) Falha("795-Rejeição: Total do ICMS desonerado difere do somatório dos itens");
        if (sBCST_ != D4(t.vBCST)) Falha("533-Rejeição: Total da BC ICMS-ST difere do somatório dos itens");
        if (sICMSST_ != D4(t.vST)) Falha("534-Rejeição: Total do ICMS-ST difere do somatório dos itens");
        // The margin of 90 ten-thousandths is 0.009, just under a cent: it absorbs decimals lost
        // in rounding the items, while a whole cent (100) is already rejected.
        if (std::llabs(sProd_ - D4(t.vProd)) > 90)
            Falha("564-Rejeição: Total do Produto / Serviço difere do somatório dos itens");
        if (sFrete_ != D4(t.vFrete)) Falha("535-Rejeição: Total do Frete difere do somatório dos itens");
        if (sSeg_ != D4(t.vSeg)) Falha("536-Rejeição: Total do Seguro difere do somatório dos itens");
        if (sDesc_ != D4(t.vDesc)) Falha("537-Rejeição: Total do Desconto difere do somatório dos itens");
        if (sII_ != D4(t.vII)) Falha("601-Rejeição: Total do II difere do somatório dos itens");
        if (sIPI_ != D4(t.vIPI)) Falha("538-Rejeição: Total do IPI difere do somatório dos itens");
        if (sPIS_ != D4(t.vPIS)) Falha("602-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS");
        if (sCOFINS_ != D4(t.vCOFINS))
            Falha("603-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ICMS");
        if (sOutro_ != D4(t.vOutro)) Falha("604-Rejeição: Total do vOutro difere do somatório dos itens");
        if (sPISServ_ != D4(iss.vPIS)) Falha("608-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ISSQN");
        if (sCOFINSServ_ != D4(iss.vCOFINS))
            Falha("609-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ISSQN");
        if (sFCP_ != D4(t.vFCP)) Falha("861-Rejeição: Total do FCP difere do somatório dos itens");
        // This total and the next two are compared for model 55 alone, although Itens() sums them
        // for both models.
        if (NFe55() && sFCPST_ != D4(t.vFCPST)) Falha("862-Rejeição: Total do FCP ST difere do somatório dos itens");
        if (NFe55() && sFCPSTRet_ != D4(t.vFCPSTRet))
            Falha("859-Rejeição: Total do FCP retido anteriormente por Substituição Tributária difere do somatório dos "
                  "itens");
        if (NFe55() && sIPIDevol_ != D4(t.vIPIDevol))
            Falha("863-Rejeição: Total do IPI devolvido difere do somatório dos itens");
        const int64_t vServ = D4(iss.vServ);
        // Recalculates the note's total from the item sums plus the declared services. With direct
        // billing of a vehicle the ICMS-ST, the FCP-ST and the returned IPI are left out. Discount
        // and exempted ICMS are subtracted in both forms.
        const int64_t total =
            faturamentoDireto_
                ? sProd_ + sFrete_ + sSeg_ + sOutro_ + sII_ + sIPI_ + vServ + sPISST_ + sCOFINSST_ - sDesc_ - sICMSDeson_
                : sProd_ + sICMSST_ + sFrete_ + sSeg_ + sOutro_ + sII_ + sIPI_ + vServ + sFCPST_ + sIPIDevol_ + sPISST_ +
                      sCOFINSST_ - sDesc_ - sICMSDeson_;
        const int64_t vNF = D4(t.vNF);
        // Accepts the total with the exempted ICMS deducted or not: products of 100.00 with 18.00
        // exempted pass as 82.00 or as 100.00. Both differences must exceed 0.009 to reject, and a
        // note with an import item is not checked at all.
        if (!importacao_ && std::llabs(total - vNF) > 90 && std::llabs(total + sICMSDeson_ - vNF) > 90)
            Falha("610-Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF.");
        if (sTotTrib_ != D4(t.vTotTrib))
            Falha("685-Rejeição: Total do Valor Aproximado dos Tributos difere do somatório dos itens");
    }

    // Compares the payments with the note's total in ten-thousandths. Below version 4 a consumer
    // note must be paid exactly; from version 4 on, overpayment is allowed if the change accounts
    // for it.
    void Pagamentos() {
        int64_t soma = 0;
        bool semPagamento = false;
        for (const TpagCollectionItem& p : n.pag) {
            soma += D4(p.vPag);
            semPagamento = semPagamento || p.tPag == fpSemPagamento;
        }
        const int64_t vNF = D4(n.Total.ICMSTot.vNF);
        const int64_t troco = D4(n.pag.vTroco);
        if (NFCe65() && Versao() < 4 && soma != vNF)
            Falha("767-Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal");
        if (Versao() >= 4 && UmDe(n.Ide.finNFe, {fnNormal, fnComplementar})) {
            if (NFCe65() && semPagamento) Falha("899-Rejeição: Informado incorretamente o campo meio de pagamento");
            if (NFCe65() && vNF > soma) Falha("865-Rejeição: Total dos pagamentos menor que o total da nota");
            // Applies to both models. A total below the payments needs change to be declared;
            // underpayment is refused just above, and for consumer notes only.
            if (troco == 0 && soma > vNF)
                Falha("866-Rejeição: Ausência de troco quando o valor dos pagamentos informados for maior que o total da "
                      "nota");
            // Change must close the account exactly: 50.00 paid for 42.50 needs 7.50, since 500000
            // - 75000 = 425000. Zero change is left to the rule above.
            if (troco > 0 && vNF != soma - troco) Falha("869-Rejeição: Valor do troco incorreto");
        }
        // A return moves no money, so each payment entry with another means is reported, one
        // message per entry.
        if (Versao() >= 4 && n.Ide.finNFe == fnDevolucao)
            for (const TpagCollectionItem& p : n.pag)
                if (p.tPag != fpSemPagamento)
                    Falha("871-Rejeição: O campo Meio de Pagamento deve ser preenchido com a opção Sem Pagamento");
    }

    TNFe& n;
    TConfiguracoesNFe& c;
    // Constant for the life of the object and already five minutes ahead of the clock, so rules
    // that look back must count that margin in.
    const TDateTime R;
    std::string erros_;
    // These and the next row take every item regardless of its total flag. All sums are in
    // ten-thousandths and must be compared with D4() values, never with plain amounts.
    int64_t sTotTrib_ = 0, sFrete_ = 0, sSeg_ = 0, sOutro_ = 0, sDesc_ = 0, sII_ = 0, sIPI_ = 0, sIPIDevol_ = 0;
    int64_t sICMSDeson_ = 0, sPIS_ = 0, sCOFINS_ = 0, sPISServ_ = 0, sCOFINSServ_ = 0;
    // From here on the sums take only items that are part of the note's total.
    int64_t sBC_ = 0, sICMS_ = 0, sBCST_ = 0, sICMSST_ = 0, sFCP_ = 0, sFCPST_ = 0, sFCPSTRet_ = 0;
    int64_t sPISST_ = 0, sCOFINSST_ = 0, sProd_ = 0;
    bool faturamentoDireto_ = false, importacao_ = false, consumoEmOutraUF_ = false;
};

}  // namespace

// Evaluates this note and returns true when no rule failed. A new Regras is built per call, so the
// sums start from zero and the reception time is current each time.
bool NotaFiscal::ValidarRegrasdeNegocios() {
    std::string erros = Regras(nfe_, Configuracoes()).Avaliar();
    // The heading with the note's number is added only when there are errors; added always, it
    // would make the text non-empty and the result false.
    if (!erros.empty())
        erros = "Erro(s) nas Regras de negócios da nota: " + std::to_string(nfe_.Ide.nNF) + "\r\n" + erros;
    // Stored on success too, so a corrected note that passes clears the messages of the earlier
    // attempt.
    erroRegrasdeNegocios_ = erros;
    return erros.empty();
}

}  // namespace vantre

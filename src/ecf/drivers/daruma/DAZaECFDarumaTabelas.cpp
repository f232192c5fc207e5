// The Daruma driver's tables: tax rates, non-taxed totalizers, payment forms, non-fiscal and
// linked voucher kinds and management reports, loaded from the printer, their day totals, and the
// programming of new rows.
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/drivers/daruma/DAZaECFDaruma.h"
#include "ecf/drivers/daruma/DAZaECFDarumaComandos.h"

namespace vantre {

namespace {

// A slot of a table reply that holds nothing: blank, or FFh in its second byte.
bool SlotVazio(const std::string& texto) {
    // The text is trimmed before the second byte is tested, so leading blanks do not count: the
    // byte compared with FFh is the second one after the first non-blank character. A single
    // remaining character is taken as content.
    const std::string t = Trim(texto);
    return t.empty() || (t.size() > 1 && t[1] == TDAZaECFDarumaKit::FFh);
}

// Covers plain ASCII letters, independent of locale; accented characters give false.
// AchaICMSAliquota uses it to tell a lettered rate index from a numbered one.
bool EhLetra(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The order matters in three places: entry i pairs with entry i of the code table below, the first
// six become type T and the rest type S, and the same order gives the position of each total in
// register 3. Reordering or inserting a name shifts all three.
const char* const kNaoTributadosMFD[] = {"F1", "F2", "I1", "I2", "N1", "N2", "FS1", "FS2", "IS1", "IS2", "NS1", "NS2"};
const char* const kCodigosNaoTributadosMFD[] = {"17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28"};

}  // namespace

// ---- tax rates ----

void TDAZaECFDaruma::CarregaAliquotas() {
    TDAZaECFClass::CarregaAliquotas();
    // The lambda fills the list handed over by CarregaTabela in one of two ways: the MFD family
    // reads a register of 16 fixed slots, the other families parse the reply to a single command.
    CarregaTabela(fpAliquotas, [this](TDAZaECFAliquotas& lista) {
        if (Familia() == famMFD) {
            const std::string r = Registro(125);
            // Copia counts from 1, so slot j starts at 5 * j - 4: slot 1 covers characters 1 to 5
            // and slot 2 covers 6 to 10. The first character is the type and the next four are the
            // rate in hundredths.
            auto bloco = [&](int j) { return Copia(r, 5 * j - 4, 5); };
            auto taxa = [&](int j) { return NumeroDe(Copia(bloco(j), 2, 4)); };
            // Searches backwards for the last slot with a rate above zero, which cuts off the zero
            // slots at the end of the table. A zero rate between two used slots stays in the list.
            // If no slot has a positive rate, conta remains 16 and all slots are considered.
            int conta = 16;
            for (int j = 16; j >= 1; --j)
                if (!SlotVazio(bloco(j)) && taxa(j) > 0) {
                    conta = j;
                    break;
                }
            for (int j = 1; j <= conta; ++j) {
                const std::string b = bloco(j);
                if (SlotVazio(b)) continue;
                TDAZaECFAliquota& a = lista.New();
                // The index is the slot number, not the position in the list, because blank slots
                // are skipped. For example, "01800" in slot 3 gives index 03, rate 18.00 and type
                // T; any first character other than 0 gives type S.
                a.Indice = CampoNumerico(j, 2);
                a.Aliquota = RoundHalfEven(taxa(j) / 100.0, 2);
                a.SetTipo(b[0] == '0' ? 'T' : 'S');
            }
            return;
        }
        const bool fs2000 = Familia() == famFS2000;
        const std::string r = EnviaComando(CmdESC(0xE7));
        // The reply ends with three bytes that are not table data on the FS2000 and one on the
        // others. The table runs from byte 3 to byte fim, so a 53-byte reply with one trailing
        // byte gives 50 bytes, or ten entries.
        const int fim = int(r.size()) - (fs2000 ? 3 : 1);
        const std::string tabela = Copia(r, 3, fim - 2);
        // The bound admits complete five-byte entries, so a shorter remainder at the end is
        // ignored.
        for (size_t i = 0; i + 5 <= tabela.size(); i += 5) {
            const std::string b = tabela.substr(i, 5);
            int valor = 0;
            // The four digits come first in an FS2000 entry and after the leading letter in the
            // others. An entry whose digits do not parse as a number is skipped without an error.
            if (!TryStrToInt(fs2000 ? b.substr(0, 4) : b.substr(1, 4), valor)) continue;
            TDAZaECFAliquota& a = lista.New();
            a.Indice = "T" + UpperCase(b.substr(0, 1));
            a.Aliquota = RoundHalfEven(valor / 100.0, 2);
            // The case of the letter carries the type, and the index has already lost it through
            // UpperCase. Thus "b0500" is stored as index TB, rate 5.00, type S, so the test must
            // look at the raw byte.
            if (b[0] >= 'a' && b[0] <= 'z') a.SetTipo('S');
        }
    });
}

void TDAZaECFDaruma::LerTotaisAliquota() {
    TDAZaECFAliquotas& lista = Aliquotas();
    if (Familia() == famMFD) {
        // Register 3 holds consecutive 13-character totals. The 16 rate slots occupy characters 1
        // to 208, and the non-taxed totals read by LerTotaisTotalizadoresNaoTributados follow at
        // 209.
        const std::string r = Registro(3);
        for (int i = 0; i < lista.Count(); ++i) lista[i].Total = ValorDe(Copia(r, 13 * i + 1, 13));
    } else if (Familia() == famFS345 && EhFS345()) {
        // Here the totals are 14 characters wide and begin at character 92, so the second one
        // starts at 106. Families that reach neither branch keep the totals already in the list.
        const std::string r = EnviaComando(CmdESC(0xF0));
        for (int i = 0; i < lista.Count(); ++i) lista[i].Total = ValorDe(Copia(r, 92 + 14 * i, 14));
    }
}

// Normalises the caller's code, looks the rate up through the base class, then writes the
// printer's form of the code back into AliquotaICMS. The parameter is therefore both input and
// output, and changes even when the result is null.
TDAZaECFAliquota* TDAZaECFDaruma::AchaICMSAliquota(std::string& AliquotaICMS) {
    std::string texto = AliquotaICMS;
    // Both forms become one T followed by the index as CarregaAliquotas stores it: "TA" turns into
    // "TTA" for the stored TA, and "T1" turns into "T01" for the stored 01.
    if (!texto.empty() && UpperCase(texto.substr(0, 1)) == "T") {
        if (texto.size() > 1 && EhLetra(texto[1]))
            texto = "T" + texto.substr(0, 2);
        else {
            std::string digitos = Copia(texto, 2, 2);
            if (digitos.size() < 2) digitos.insert(0, 2 - digitos.size(), '0');
            texto = "T" + digitos;
        }
    }
    TDAZaECFAliquota* a = TDAZaECFClass::AchaICMSAliquota(texto);
    // This translation must follow the lookup, which works with the symbolic names. On the MFD
    // family F1 becomes 17 and NS2 becomes 28; on the others the first letter plus a blank is
    // enough, so both F1 and FS1 become "F ".
    if (Familia() == famMFD) {
        for (size_t i = 0; i < std::size(kNaoTributadosMFD); ++i)
            if (texto == kNaoTributadosMFD[i]) texto = kCodigosNaoTributadosMFD[i];
    } else if (!texto.empty() && (texto[0] == 'F' || texto[0] == 'I' || texto[0] == 'N')) {
        texto = texto.substr(0, 1) + " ";
    }
    AliquotaICMS = texto;
    return a;
}

void TDAZaECFDaruma::ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) {
    const std::string valor = CampoValor(Aliquota, 2, 4, kCampoAliquota);
    // Type S is sent as a letter before the value, while any other type sends the value alone.
    // Lower case is accepted.
    const std::string tipo = std::toupper(static_cast<unsigned char>(Tipo)) == 'S' ? "S" : "";
    if (Familia() == famFS2000) throw EDAZaECFErro("ProgramaAliquota ainda não implemenado na FS2000");
    if (Familia() == famMFD) {
        // The result is discarded; the call is there so that the table is available to the
        // duplicate check and to the search by index below.
        Aliquotas();
        if (TDAZaECFClass::AchaICMSAliquota(Aliquota, Tipo))
            throw EDAZaECFErro("Aliquota (" + FormatFloat("###,##0.00", Aliquota) + ") já existe.");
        int posicao = StrToIntDef(Trim(Posicao), 0);
        if (posicao < 1 || posicao > 16) {
            posicao = 0;
            for (int n = 1; n <= 16 && posicao == 0; ++n)
                if (!AchaICMSIndice(CampoNumerico(n, 2))) posicao = n;
            if (posicao == 0) throw EDAZaECFErro("Não há espaço para programar novas Aliquotas !");
        }
    }
    EnviaComando(CmdESC(0xDC) + tipo + valor);
    // Reads the table back from the printer, so the new rate appears with the index the printer
    // gave it. References to entries of the earlier list should not be kept across this call.
    CarregaAliquotas();
}

// ---- non-taxed totalizers ----

void TDAZaECFDaruma::CarregaTotalizadoresNaoTributados() {
    if (Familia() != famMFD) {
        TDAZaECFClass::CarregaTotalizadoresNaoTributados();
        return;
    }
    // These totalizers are fixed for the MFD family, so the list is built from the constant names
    // without asking the printer. Their totals are filled in separately.
    fpTotalizadoresNaoTributados = std::make_unique<TDAZaECFTotalizadoresNaoTributados>();
    for (size_t i = 0; i < std::size(kNaoTributadosMFD); ++i) {
        TDAZaECFTotalizadorNaoTributado& t = fpTotalizadoresNaoTributados->New();
        t.Indice = kNaoTributadosMFD[i];
        t.SetTipo(i < 6 ? 'T' : 'S');
    }
}

void TDAZaECFDaruma::LerTotaisTotalizadoresNaoTributados() {
    if (Familia() != famMFD) {
        TDAZaECFClass::LerTotaisTotalizadoresNaoTributados();
        return;
    }
    TDAZaECFTotalizadoresNaoTributados& lista = TotalizadoresNaoTributados();
    const std::string r = Registro(3);
    // The offset is 1 + 13 * 16 = 209, just after the 16 tax rates. F1 is read at 209, F2 at 222
    // and NS2, the twelfth, at 352.
    for (int i = 0; i < lista.Count(); ++i) lista[i].Total = ValorDe(Copia(r, 209 + 13 * i, 13));
}

// ---- payment forms and vouchers ----

void TDAZaECFDaruma::CarregaFormasPagamento() {
    // Payment forms, vouchers and linked vouchers are loaded together, because on the FS2000 and
    // FS345 one reply carries more than one of these tables. All three lists are therefore
    // replaced, whichever one the caller wanted.
    TDAZaECFClass::CarregaFormasPagamento();
    TDAZaECFClass::CarregaComprovantesNaoFiscais();
    fsCNFVinc = std::make_unique<TDAZaECFComprovantesNaoFiscais>();
    auto texto = [this](const std::string& bytes) { return DecodificarPaginaDeCodigoECF(bytes); };
    // A failure halfway would leave lists that look loaded but are incomplete. The handler drops
    // all three before passing the exception on, and ComprovantesNaoFiscaisVinculado then sees a
    // null list and loads again.
    try {
        TDAZaECFFormasPagamento& formas = *fpFormasPagamentos;
        TDAZaECFComprovantesNaoFiscais& cnfs = *fpComprovantesNaoFiscais;
        switch (Familia()) {
            case famFS2000: {
                const std::string r = EnviaComando(CmdESC(0xEA));
                for (int i = 1; i <= 32; ++i) {
                    const std::string b = Copia(r, 721 + 22 * (i - 1), 22);
                    const std::string d = Trim(Copia(b, 2, 17));
                    if (d.empty() || Caractere(b, 2) == FFh) continue;
                    TDAZaECFFormaPagamento& f = formas.New();
                    // The 32 forms are numbered in two ranges: slots 1 to 16 become 01 to 16, and
                    // slots 17 to 32 become 51 to 66, as 17 + 34 = 51.
                    f.Indice = CampoNumerico(i <= 16 ? i : i + 34, 2);
                    f.Descricao = texto(d);
                    f.PermiteVinculado = Caractere(b, 1) == 'V';
                }
                for (int i = 1; i <= 16; ++i) {
                    const std::string b = Copia(r, 33 + 22 * (i - 1), 22);
                    if (Trim(b).empty() || Caractere(b, 2) == FFh) continue;
                    TDAZaECFComprovanteNaoFiscal& c = cnfs.New();
                    // Slots are named by letter: 64 + 1 is the code of A, so the 16 slots run from
                    // A to P.
                    c.Indice = std::string(1, char(64 + i));
                    c.Descricao = texto(Trim(b));
                }
                break;
            }
            case famMFD: {
                const std::string nomesFPG = Registro(126), nomesCNF = Registro(127);
                // Names sit in 20 slots of 15 characters, with slot 2 at 16 to 30. One loop serves
                // both registers, but the two blanks tests are independent, so a form can exist
                // where the voucher slot is empty.
                for (int i = 1; i <= 20; ++i) {
                    const std::string f = Copia(nomesFPG, 15 * i - 14, 15);
                    if (!SlotVazio(f)) {
                        TDAZaECFFormaPagamento& fpg = formas.New();
                        fpg.Indice = CampoNumerico(i, 2);
                        fpg.Descricao = texto(Trim(f));
                        // The form in slot 1 does not accept a linked voucher; the other slots do.
                        fpg.PermiteVinculado = i != 1;
                    }
                    const std::string c = Copia(nomesCNF, 15 * i - 14, 15);
                    if (!SlotVazio(c)) {
                        TDAZaECFComprovanteNaoFiscal& cnf = cnfs.New();
                        cnf.Indice = CampoNumerico(i, 2);
                        cnf.Descricao = texto(Trim(c));
                        cnf.PermiteVinculado = false;
                    }
                }
                break;
            }
            case famFS345: {
                const std::string r = EnviaComando(CmdESC(0xEE));
                // The reply holds three tables back to back, 16 slots each: vouchers of 22 bytes
                // from 22, linked vouchers of 21 bytes from 374, and forms of 18 bytes from 710.
                // The letter ties slot i of all three together.
                for (int i = 1; i <= 16; ++i) {
                    const std::string letra(1, char(64 + i));
                    const std::string bp = Copia(r, 710 + 18 * (i - 1), 18);
                    const std::string dp = Trim(Copia(bp, 2, 17));
                    // A slot still named PAGAMENTO TIPO followed by its own letter counts as
                    // unprogrammed and is left out, which makes its letter available to
                    // ProgramaFormaPagamento.
                    if (!SlotVazio(dp) && AnsiUpperCase(dp) != "PAGAMENTO TIPO " + letra) {
                        TDAZaECFFormaPagamento& f = formas.New();
                        f.Indice = letra;
                        f.Descricao = texto(dp);
                        f.PermiteVinculado = Caractere(bp, 1) == 'V';
                    }
                    const std::string bc = Copia(r, 22 + 22 * (i - 1), 22);
                    const std::string dc = Trim(Copia(bc, 2, 21));
                    if (!Trim(bc).empty() && !SlotVazio(dc)) {
                        TDAZaECFComprovanteNaoFiscal& c = cnfs.New();
                        c.Indice = letra;
                        c.Descricao = texto(dc);
                        c.PermiteVinculado = false;
                    }
                    const std::string bv = Copia(r, 374 + 21 * (i - 1), 21);
                    if (!Trim(bv).empty() && Caractere(bv, 2) != FFh) {
                        // Linked vouchers go to their own list because they reuse the letters A to
                        // P; in the common list a search by index could not tell the two kinds
                        // apart.
                        TDAZaECFComprovanteNaoFiscal& v = fsCNFVinc->New();
                        v.Indice = letra;
                        v.Descricao = texto(Trim(bv));
                        v.PermiteVinculado = true;
                    }
                }
                break;
            }
        }
    } catch (...) {
        fpFormasPagamentos.reset();
        fpComprovantesNaoFiscais.reset();
        fsCNFVinc.reset();
        throw;
    }
}

// Shares the loader with the payment forms, since the tables are read as a unit.
void TDAZaECFDaruma::CarregaComprovantesNaoFiscais() { CarregaFormasPagamento(); }
void TDAZaECFDaruma::LerTotaisComprovanteNaoFiscal() { LerTotaisFormaPagamento(); }

void TDAZaECFDaruma::LerTotaisFormaPagamento() {
    TDAZaECFFormasPagamento& formas = FormasPagamento();
    TDAZaECFComprovantesNaoFiscais& cnfs = ComprovantesNaoFiscais();
    // Emptied before the switch, so that text from an earlier reading is not still held when
    // LeRet244 runs for the FS345.
    fsRet244.clear();
    switch (Familia()) {
        case famMFD:
            // The MFD family has no single reply with these totals: a form costs one exchange and
            // a voucher two, one for the total and one for the counter. Three forms and two
            // vouchers take seven commands.
            for (int i = 0; i < formas.Count(); ++i)
                formas[i].Total = ValorDe(Copia(EnviaComando(CmdFS('R', 0xC9) + "009" + CampoNumerico(i + 1, 2)), 6, 13));
            for (int i = 0; i < cnfs.Count(); ++i) {
                cnfs[i].Total = ValorDe(Copia(EnviaComando(CmdFS('R', 0xC9) + "010" + CampoNumerico(i + 1, 2)), 6, 13));
                cnfs[i].Contador = NumeroDe(Copia(EnviaComando(CmdFS('R', 0xC9) + "011" + CampoNumerico(i + 1, 2)), 6, 4));
            }
            break;
        case famFS2000: {
            // This branch refreshes the payment forms alone; the vouchers keep the totals and
            // counters they had.
            const std::string r = EnviaComando(CmdESC(0xED));
            for (int i = 0; i < formas.Count(); ++i) formas[i].Total = ValorDe(Copia(r, 163 + 14 * i, 14));
            break;
        }
        case famFS345: {
            if (!EhFS345()) break;
            const std::string f4 = LeRet244();
            for (int i = 0; i < formas.Count(); ++i) formas[i].Total = ValorDe(Copia(f4, 50 + 14 * i, 14));
            // Reads packed 18-character blocks, 14 for the total and 4 for the counter. The
            // counter k advances on matching entries alone, so an entry of the other kind does not
            // use up a block: the second match from 288 is read at 306.
            auto blocos = [&](TDAZaECFComprovantesNaoFiscais& lista, bool vinculado, int inicio) {
                int k = 0;
                for (int i = 0; i < lista.Count(); ++i) {
                    if (lista[i].PermiteVinculado != vinculado) continue;
                    const std::string b = Copia(f4, inicio + 18 * k++, 18);
                    lista[i].Total = ValorDe(Copia(b, 1, 14));
                    lista[i].Contador = NumeroDe(Copia(b, 15, 4));
                }
            };
            blocos(cnfs, false, 288);
            blocos(ComprovantesNaoFiscaisVinculado(), true, 618);
            break;
        }
    }
}

double TDAZaECFDaruma::TotalNaoFiscal() {
    // Refreshes the totals from the printer first, so each call costs the full exchange. Amounts
    // are rounded to cents before being added, and the PermiteVinculado tests keep each list to
    // its own kind.
    LerTotaisFormaPagamento();
    double total = 0;
    for (const auto& c : ComprovantesNaoFiscais())
        if (!c.PermiteVinculado) total += RoundHalfEven(c.Total, 2);
    for (const auto& v : ComprovantesNaoFiscaisVinculado())
        if (v.PermiteVinculado) total += RoundHalfEven(v.Total, 2);
    return RoundHalfEven(total, 2);
}

TDAZaECFComprovantesNaoFiscais& TDAZaECFDaruma::ComprovantesNaoFiscaisVinculado() {
    // Loads on first use. The second test guarantees a list to return even if the load left none.
    // The reference lasts until the next CarregaFormasPagamento, which replaces the list, and so
    // do pointers from the two searches below.
    if (!fsCNFVinc) Componente().CarregaFormasPagamento();
    if (!fsCNFVinc) fsCNFVinc = std::make_unique<TDAZaECFComprovantesNaoFiscais>();
    return *fsCNFVinc;
}

TDAZaECFComprovanteNaoFiscal* TDAZaECFDaruma::AchaCNFVincIndice(const std::string& Indice) {
    for (auto& v : ComprovantesNaoFiscaisVinculado())
        if (v.Indice == Indice) return &v;
    return nullptr;
}

TDAZaECFComprovanteNaoFiscal* TDAZaECFDaruma::AchaCNFVincDescricao(const std::string& Descricao) {
    // Case and surrounding blanks are ignored on both sides, unlike the exact comparison by index.
    // The first match wins, and null means no such voucher.
    const std::string procurada = AnsiUpperCase(Trim(Descricao));
    for (auto& v : ComprovantesNaoFiscaisVinculado())
        if (AnsiUpperCase(Trim(v.Descricao)) == procurada) return &v;
    return nullptr;
}

void TDAZaECFDaruma::ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado,
                                            const std::string& Posicao) {
    FormasPagamento();
    if (AchaFPGDescricao(Trim(Descricao), true, true, false))
        throw EDAZaECFErro("Forma de Pagamento já cadastrada");
    int posicao = StrToIntDef(Trim(Posicao), -1);
    if (Familia() == famFS2000) throw EDAZaECFErro("ProgramaFormaPagamento ainda não implemenado na FS2000");
    if (Familia() == famMFD) {
        // The 15-character width is applied to the printer's bytes, not to the caller's text.
        // Decoding the result back into Descricao leaves the caller with the name as it is sent.
        Descricao = DecodificarPaginaDeCodigoECF(CampoTexto(CodificarPaginaDeCodigoECF(Descricao), 15));
        // Slot 1 is kept out of programming. Text that is not a number has become -1, so it also
        // leads to the search for the first free code from 02 on.
        if (posicao < 2 || posicao > 15) {
            posicao = 0;
            for (int n = 2; n <= 20 && posicao == 0; ++n)
                if (!AchaFPGIndice(CampoNumerico(n, 2))) posicao = n;
            if (posicao == 0) throw EDAZaECFErro("Não há espaço para programar novas Formas de Pagamento");
        }
        EnviaComando(CmdFS('C', 0xCB) + CampoNumerico(posicao, 2) + CodificarPaginaDeCodigoECF(Descricao));
        CarregaFormasPagamento();
        return;
    }
    Descricao = DecodificarPaginaDeCodigoECF(CampoTexto(CodificarPaginaDeCodigoECF(Descricao), 17));
    // Positions here count from 0, so 0 is a valid request meaning letter A and 15 means P.
    // Without a usable position the first free letter is taken: with A to C in use, posicao stops
    // at 3, which is D.
    if (posicao < 0 || posicao > 15) {
        posicao = 0;
        while (posicao <= 16 && AchaFPGIndice(std::string(1, char(65 + posicao)))) ++posicao;
        if (posicao > 15) throw EDAZaECFErro("Não há espaço para programar novas Formas de Pagamento");
    }
    const std::string letra(1, char(65 + posicao));
    EnviaComando(CmdESC(0xDA) + "PG" + (PermiteVinculado ? "V" : "X") + letra + CodificarPaginaDeCodigoECF(Descricao));
    // The new form is appended to the list in memory instead of reloading the tables, so its
    // fields must repeat what was just sent.
    TDAZaECFFormaPagamento& f = FormasPagamento().New();
    f.Indice = letra;
    f.Descricao = Descricao;
    f.PermiteVinculado = PermiteVinculado;
    // A form that accepts linked vouchers needs a linked voucher of the same name, created here if
    // absent. A copy is passed because the callee rewrites its argument. That call reloads the
    // tables, so f must not be used after it.
    if (PermiteVinculado && !AchaCNFVincDescricao(Descricao)) {
        std::string d = Descricao;
        ProgramaComprovanteNaoFiscal(d, "V", "");
    }
}

// ---- management reports ----

void TDAZaECFDaruma::CarregaRelatoriosGerenciais() {
    TDAZaECFClass::CarregaRelatoriosGerenciais();
    CarregaTabela(fpRelatoriosGerenciais, [this](TDAZaECFRelatoriosGerenciais& lista) {
        // Raised while the table is being filled, so reading the counters and programming a
        // report, which both start with this load, are affected as well.
        if (Familia() == famFS2000)
            throw EDAZaECFErro("ProgramaRelatorioGerencial ainda não implemenado na FS2000");
        if (Familia() == famFS345) throw EDAZaECFErro("ECF FS345 não suporta RelatorioGerencial");
        // Names and counters come from two registers that share the slot number: report 3 has its
        // name at characters 31 to 45 and its counter at 9 to 12.
        const std::string nomes = Registro(128), contadores = Registro(44);
        for (int i = 1; i <= 20; ++i) {
            const std::string n = Copia(nomes, 15 * i - 14, 15);
            if (SlotVazio(n)) continue;
            TDAZaECFRelatorioGerencial& rg = lista.New();
            rg.Indice = CampoNumerico(i, 2);
            rg.Descricao = DecodificarPaginaDeCodigoECF(Trim(n));
            rg.Contador = NumeroDe(Copia(contadores, 4 * i - 3, 4));
        }
    });
}

// The counters are read along with the names, so refreshing them means rebuilding the list;
// earlier references to its entries do not survive.
void TDAZaECFDaruma::LerTotaisRelatoriosGerenciais() { CarregaRelatoriosGerenciais(); }

void TDAZaECFDaruma::ProgramaRelatorioGerencial(std::string& Descricao, const std::string& Posicao) {
    CarregaRelatoriosGerenciais();
    Descricao = Trim(Descricao);
    if (AchaRGDescricao(Descricao, true, true))
        throw EDAZaECFErro("Relatório Gerencial (" + Descricao + ") já existe.");
    int posicao = StrToIntDef(Trim(Posicao), -1);
    // Slot 1 cannot be chosen. A missing, non-numeric or out-of-range position takes the first
    // free code from 02 to 20, and zero after the loop means that all are in use.
    if (posicao < 2 || posicao > 20) {
        posicao = 0;
        for (int n = 2; n <= 20 && posicao == 0; ++n)
            if (!AchaRGIndice(CampoNumerico(n, 2))) posicao = n;
        if (posicao == 0) throw EDAZaECFErro("Não há espaço para programar novos RGs");
    }
    // The name is encoded before being fitted to 15 characters, so the width counts printer bytes.
    // Descricao itself goes back to the caller trimmed but not fitted.
    EnviaComando(CmdFS('C', 0xCD) + CampoNumerico(posicao, 2) + CampoTexto(CodificarPaginaDeCodigoECF(Descricao), 15));
    CarregaRelatoriosGerenciais();
}

// ---- voucher kinds ----

void TDAZaECFDaruma::ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                                  const std::string& Posicao) {
    ComprovantesNaoFiscais();
    Descricao = Trim(Descricao);
    int posicao = StrToIntDef(Trim(Posicao), -1);
    if (Familia() == famFS2000) throw EDAZaECFErro("ProgramaComprovanteNaoFiscal ainda não implemenado na FS2000");
    // Captures Descricao by reference, so the message shows the text as it stands when the error
    // is raised, which in the last check is the name already fitted to 21 characters.
    auto existe = [&] { return EDAZaECFErro("Comprovante não fiscal (" + Descricao + ") já existe."); };
    if (Familia() == famMFD) {
        if (AchaCNFDescricao(Descricao, true, true)) throw existe();
        // Slots 1 and 2 are kept out of programming. Tipo plays no part in this branch.
        if (posicao < 3 || posicao > 20) {
            posicao = 0;
            for (int n = 3; n <= 20 && posicao == 0; ++n)
                if (!AchaCNFIndice(CampoNumerico(n, 2))) posicao = n;
            if (posicao == 0) throw EDAZaECFErro("Não há espaço para programar novas CNFs");
        }
        EnviaComando(CmdFS('C', 0xCC) + CampoNumerico(posicao, 2) +
                     CampoTexto(CodificarPaginaDeCodigoECF(Descricao), 15));
        CarregaFormasPagamento();
        return;
    }
    Descricao = DecodificarPaginaDeCodigoECF(CampoTexto(CodificarPaginaDeCodigoECF(Descricao), 21));
    std::string tipo = UpperCase(Tipo);
    // An empty type means a linked voucher and must be settled before the check and the choice of
    // list below.
    if (tipo.empty()) tipo = "V";
    if (std::string("V+-").find(tipo) == std::string::npos)
        throw EDAZaECFErro(
            "Os Tipos válidos para Daruma são:\r\nV  Comprovante Vinculado\r\n+  Entrada de Recursos\r\n-  Saida de Recursos");
    // The type decides which list is searched: V looks among the linked vouchers, + and - among
    // the ordinary ones. The same name may thus exist once in each list.
    if (tipo == "V" ? AchaCNFVincDescricao(Descricao) != nullptr : AchaCNFDescricao(Descricao, true, true) != nullptr)
        throw existe();
    EnviaComando(CmdESC(0xE2) + tipo + CodificarPaginaDeCodigoECF(Descricao));
    // Reloads forms and both voucher lists together, which invalidates references to their entries
    // held by callers, ProgramaFormaPagamento included.
    CarregaFormasPagamento();
}

}  // namespace vantre

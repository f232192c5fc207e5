/*
 * Decodes ESC/ECF byte frames into requests on a simulated fiscal memory and packs the results
 * into reply blocks. The constructor fills one command table; Decodifica yields the key and fields
 * that pick a handler, and a handler returns fields ended by "|" or throws EDAZaECFErro. Responde
 * returns nothing itself: it cuts the result into blocos_, and Controle hands out one block for
 * each ENQ, so Responde has to come before the ENQ that collects its data. The last sequence
 * number, the waiting blocks and the two busy counters are the state carried from one call to the
 * next.
 */
#include "support/ecf/CodecEscECF.h"

#include <cmath>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/componente/DAZaECF.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

constexpr char kCodecEscSOH = '\x01', kCodecEscENQ = '\x05', kCodecEscACK = '\x06', kCodecEscDC1 = '\x11',
               kCodecEscNAK = '\x15', kCodecEscSYN = '\x16';

// The cast keeps bytes from 0x80 up positive. With a signed char a length byte 0xC8 would count as
// -56 instead of 200.
unsigned char CodecEscByte(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

// Sum modulo 256 over unsigned bytes: 0xFF and 0x02 add up to 0x101 and give 0x01.
char CodecEscSoma(std::string_view s) {
    unsigned soma = 0;
    for (unsigned char c : s) soma += c;
    return char(soma & 0xFF);
}

// "CAT.reason" to the category and the reason.
void CodecEscCodigo(const std::string& codigo, int& cat, int& motivo) {
    // "2.1" gives category 2 and reason 1; a code without a point is all category, with reason 0.
    // std::stoi throws on text that does not start with a number, so the codes in the tables must
    // be numeric.
    const size_t ponto = codigo.find('.');
    cat = std::stoi(codigo.substr(0, ponto));
    motivo = ponto == std::string::npos ? 0 : std::stoi(codigo.substr(ponto + 1));
}

// A field the host did not send reads as empty text. The static string exists so that a reference
// can be returned in that case too; the other reference lives only as long as the request.
const std::string& CodecEscCampo(const ECFPeerPedido& p, size_t i) {
    static const std::string vazio;
    return i < p.Campos.size() ? p.Campos[i] : vazio;
}

// A number field of the frame; a field that is not one is refused as the printer does (2/1).
int64_t CodecEscInteiro(const ECFPeerPedido& p, size_t i) {
    int64_t v = 0;
    if (!TryStrToInt64(Trim(CodecEscCampo(p, i)), v)) throw EDAZaECFErro("Parâmetro inválido: " + CodecEscCampo(p, i));
    return v;
}

// Rounds instead of truncating, because 0.29 * 100 is slightly below 29 in binary and a plain cast
// would give 28. Rates go through here as well: 18.00 becomes "1800".
std::string CodecEscCentavos(double v) { return std::to_string(std::llround(v * 100)); }

// Every field followed by "|".
std::string CodecEscJunta(std::initializer_list<std::string> campos) {
    // {"1", "1700"} gives "1|1700|". An empty field still gets its bar and so keeps its position,
    // and results can be appended to each other without a separator.
    std::string r;
    for (const auto& c : campos) r += c + "|";
    return r;
}

// The situation of register "16|5" for the memory's state.
std::string CodecEscSituacao(TDAZaECFEstado e) {
    // The blocked state and the one that requires a Z fall into "0" here; registers "16|4" and
    // "8|0" are the ones that tell them apart.
    switch (e) {
        case estVenda: return "10";
        case estPagamento: return "11";
        case estNaoFiscal: return "20";
        case estRelatorio: return "30";
        default: return "0";
    }
}

}  // namespace

// Exact registers are compared by the joined key, while families "1" and "4" are chosen by the
// number alone and read the index themselves. The voucher and report tables come last, and a
// register that nobody answers is thrown as an error.
std::string CodecEscECF::Registro(ECFPeer& peer, const std::string& numero, const std::string& indice) {
    TDAZaECF& e = peer.ECF();
    const std::string reg = numero + "|" + indice;
    // The empty fields hold positions: the ECF number has to be the 5th field, the version the
    // 14th and "01.00" the 20th.
    if (reg == "15|0")
        return CodecEscJunta({marca_, "SIMULADO", "", "", Trim(e.NumECF()), "", "", "", "", "", "", "2", "3",
                              e.NumVersao(), "", "", "", "", "", "01.00"});
    if (reg == "15|4") return Trim(e.NumSerie()) + "|";
    if (reg == "16|5") return CodecEscSituacao(e.Estado()) + "|";
    if (reg == "16|4") return std::string(e.Estado() == estBloqueada ? "3" : "0") + "|";
    if (reg == "16|1" || reg == "16|2") return "0|";
    if (reg == "8|0") {
        // The second field is "2" only while the memory requires a Z; the grand total goes in
        // cents.
        return CodecEscJunta({FormatDateTime("ddmmyyyy", e.DataMovimento()), e.Estado() == estRequerZ ? "2" : "0",
                              Trim(e.NumCOOInicial()), CodecEscCentavos(e.GrandeTotal())});
    }
    if (reg == "9|0") return FormatDateTime("ddmmyyyyhhnnss", e.DataHora()) + "|";
    if (numero == "1") {
        // An index without a counter, or one that is not a number (read as 0), is no error: the
        // value is empty and the index is echoed, so "1|6" answers "6||".
        const int i = StrToIntDef(indice, 0);
        const std::string valor = i == 1 ? e.NumCupom() : i == 2 ? e.NumGNF() : i == 3 ? e.NumCRO() : i == 4 ? e.NumCRZ()
                                  : i == 5 ? e.NumCCF() : i == 7 ? e.NumCFD() : i == 8 ? e.NumCDC() : i == 9 ? e.NumGRG()
                                  : i == 10 ? e.NumGNFC() : i == 11 ? e.NumCFC() : i == 14 ? e.NumNCN() : "";
        return CodecEscJunta({indice, Trim(valor)});
    }
    if (numero == "4") {
        const int i = StrToIntDef(indice, 0);
        // As with the counters, an index not listed is answered and not refused, here with zero:
        // "4|5" gives "5|0|".
        const double valor = i == 1 ? e.GrandeTotal() : i == 2 ? e.VendaBruta() : i == 3 ? e.TotalCancelamentos()
                             : i == 4 ? e.TotalDescontos() : i == 8 ? e.TotalAcrescimos() : 0;
        return CodecEscJunta({indice, CodecEscCentavos(valor)});
    }
    if (reg == "5|0") {
        std::string r;
        // Only rates above zero go here; the zero ones go in "6|0". A rate of 18.00 of type T at
        // index 01 with 100.00 sold gives "01|T|1800|10000|".
        for (const auto& a : e.Aliquotas())
            if (a.Aliquota > 0) r += CodecEscJunta({a.Indice, std::string(1, a.Tipo()), CodecEscCentavos(a.Aliquota),
                                                    CodecEscCentavos(a.Total)});
        return r;
    }
    if (reg == "6|0") {
        std::string r;
        for (const auto& a : e.Aliquotas())
            if (a.Aliquota == 0) r += CodecEscJunta({a.Indice, CodecEscCentavos(a.Total)});
        return r;
    }
    if (reg == "14|0") {
        std::string r;
        // With no payment forms the text is empty, which is still a good result: Responde sends it
        // as one empty block.
        for (const auto& f : e.FormasPagamento())
            r += CodecEscJunta({f.Indice, f.Descricao, f.PermiteVinculado ? "1" : "0"});
        return r;
    }
    if (reg == "7|0") {
        std::string r;
        for (const auto& f : e.FormasPagamento()) r += CodecEscJunta({f.Indice, CodecEscCentavos(f.Total)});
        return r;
    }
    if (reg == "99|03") return std::to_string(peer.Itens()) + "|";
    if (reg == "99|09") return "1|";
    if (reg == "99|17") return "|";
    // Epson: the twelfth field tells a day closed by its Z (N) from a Z still due (S).
    if (reg == "99|21") return std::string(11, '|') + "N|";
    // RegistroDeTabela returns true for a known table even when it has no entries, so an empty
    // table is answered with no data and only an unknown register reaches the throw.
    if (std::string dados; RegistroDeTabela(peer, reg, dados)) return dados;
    throw EDAZaECFErro("Registrador inválido: " + reg);
}

void CodecEscECF::MontaTabela() {
    // Adapts a handler that only acts on the memory to the table's signature: the reply is the
    // empty string, and failure is told by an exception.
    auto faz = [](auto f) {
        return [f](ECFPeer& peer, const ECFPeerPedido& p) {
            f(peer.ECF(), p);
            return std::string();
        };
    };
    // Reply "COO|DataHora|VendaBruta" (and the serial number when `serie`).
    auto cabecalho = [](TDAZaECF& e, bool serie) {
        std::string r = CodecEscJunta({Trim(e.NumCupom()), FormatDateTime("ddmmyyyyhhnnss", e.DataHora()),
                                       CodecEscCentavos(e.VendaBruta())});
        return serie ? r + Trim(e.NumSerie()) + "|" : r;
    };
    // The host sends an integer and its number of decimal places: 1500 with 3 places is 1.5, and 0
    // places leave the value as it is.
    auto escala = [](int64_t v, int64_t casas) { return double(v) / std::pow(10.0, double(casas)); };
    // This assigns the whole list, so it has to run before the two methods that append to it; run
    // later, it would drop their commands.
    tabela_.Comandos = {
        {"26", [this](ECFPeer& peer, const ECFPeerPedido& p) {
             return Registro(peer, CodecEscCampo(p, 0), CodecEscCampo(p, 1));
         }},
        {"1", [cabecalho](ECFPeer& peer, const ECFPeerPedido& p) {
             TDAZaECF& e = peer.ECF();
             // The memory is changed first and the reply built afterwards, so the coupon number,
             // clock and gross sale are read from its state after the opening. The other commands
             // that answer with this header keep the same order.
             e.AbreCupom(CodecEscCampo(p, 0), CodecEscCampo(p, 1), CodecEscCampo(p, 2));
             return cabecalho(e, true);
         }},
        {"2", [escala](ECFPeer& peer, const ECFPeerPedido& p) {
             TDAZaECF& e = peer.ECF();
             // Quantity takes fields 4 and 5 and price fields 6 and 7, each as value and decimal
             // places. 2000 with 3 and 250 with 2 mean 2 units at 2.50.
             const double qtd = escala(CodecEscInteiro(p, 4), CodecEscInteiro(p, 5));
             const double preco = escala(CodecEscInteiro(p, 6), CodecEscInteiro(p, 7));
             e.VendeItem(CodecEscCampo(p, 0), CodecEscCampo(p, 1), CodecEscCampo(p, 2), qtd, preco, 0,
                         CodecEscCampo(p, 3));
             // The item count and the subtotal are read after the sale and so include this item.
             // The item's own value is computed here from quantity and price, 2 x 2.50 giving
             // "500", and not read back from the memory.
             return CodecEscJunta({std::to_string(peer.Itens()), CodecEscCentavos(qtd * preco),
                                   CodecEscCentavos(e.Subtotal())});
         }},
        {"29", [](ECFPeer& peer, const ECFPeerPedido& p) {
             TDAZaECF& e = peer.ECF();
             const double v = double(CodecEscInteiro(p, 2)) / 100.0;
             // Type 1 keeps the amount positive and any other type turns it negative: type 2 with
             // 500 passes -5.00.
             e.SubtotalizaCupom(CodecEscInteiro(p, 0) == 1 ? v : -v);
             return CodecEscJunta({CodecEscCentavos(e.Subtotal())});
         }},
        {"4", [](ECFPeer& peer, const ECFPeerPedido& p) {
             TDAZaECF& e = peer.ECF();
             // A host may pay straight after the last item. A subtotal with no adjustment takes
             // the coupon out of the selling state before the payment is made.
             if (e.Estado() == estVenda) e.SubtotalizaCupom(0);
             e.EfetuaPagamento(CodecEscCampo(p, 0), double(CodecEscInteiro(p, 1)) / 100.0, CodecEscCampo(p, 3));
             // What is left to pay never goes below zero: with a subtotal of 10.00, paying 4.00
             // answers "600|" and paying 12.00 answers "0|".
             const double falta = e.Subtotal() - e.TotalPago();
             return CodecEscJunta({CodecEscCentavos(falta > 0 ? falta : 0)});
         }},
        {"5", [cabecalho](ECFPeer& peer, const ECFPeerPedido& p) {
             TDAZaECF& e = peer.ECF();
             e.FechaCupom(CodecEscCampo(p, 2));
             return cabecalho(e, false);
         }},
        {"31", faz([](TDAZaECF& e, const ECFPeerPedido&) { e.CancelaCupom(); })},
        {"7", faz([](TDAZaECF& e, const ECFPeerPedido&) { e.CancelaCupom(); })},
        {"6", [](ECFPeer&, const ECFPeerPedido&) { return std::string(); }},  // the drawer: nothing in the memory
        {"20", faz([](TDAZaECF& e, const ECFPeerPedido&) { e.LeituraX(); })},
        {"21", faz([](TDAZaECF& e, const ECFPeerPedido&) { e.ReducaoZ(); })},
        {"12", [cabecalho](ECFPeer& peer, const ECFPeerPedido& p) {
             TDAZaECF& e = peer.ECF();
             // The report number is passed on unchanged, without any shift between the host's
             // numbering and the memory's.
             e.AbreRelatorioGerencial(int(CodecEscInteiro(p, 0)));
             return cabecalho(e, true);
         }},
        {"9", faz([](TDAZaECF& e, const ECFPeerPedido& p) { e.LinhaRelatorioGerencial(CodecEscCampo(p, 0)); })},
        {"10", [cabecalho](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             e.FechaRelatorio();
             return cabecalho(e, false);
         }},
        {"149", faz([](TDAZaECF&, const ECFPeerPedido& p) {
             // Only a blank document number is refused; nothing is stored and the digits are not
             // checked.
             if (Trim(CodecEscCampo(p, 0)).empty()) throw EDAZaECFErro("Parâmetro inválido: CPF/CNPJ");
         })},
    };
}
CodecEscECF::CodecEscECF(std::string marca) : marca_(std::move(marca)) {
    // Both codes here must have the "CAT.reason" form that CodecEscCodigo parses when Responde
    // builds the error block.
    tabela_.ComandoDesconhecido = "1.1";
    tabela_.Erros = {{"", "2.1"}};
    // MontaTabela goes first because it replaces the command list that the next two calls extend.
    MontaTabela();
    AcrescentaProgramacao();
    AcrescentaCaixaEFuncoes();
}

std::string CodecEscECF::Quadro(int seq, int cmd, int ext, const std::vector<std::string>& params) {
    std::string dados;
    for (const auto& p : params) dados += p + "|";
    // The cut is made on the joined text, so it can fall inside a parameter and take its closing
    // bar away; Decodifica accepts such a tail as the last field.
    if (dados.size() > 512) dados.resize(512);
    // The length goes low byte first: 512 bytes of parameters give 0x00 0x02. SOH stays out of
    // this string because the checksum does not cover it.
    std::string corpo{char(seq), char(cmd), char(ext), char(dados.size() & 0xFF), char(dados.size() >> 8)};
    corpo += dados;
    return std::string(1, kCodecEscSOH) + corpo + CodecEscSoma(corpo);
}

// The status text is appended as it comes, so callers must pass exactly four bytes or the length
// bytes after it move. A full block of 256 bytes has the length bytes 0x00 0x01.
std::string CodecEscECF::Bloco(int seq, int cmd, int ext, int cat, const std::string& ret, const std::string& brs) {
    std::string corpo{char(seq), char(cmd), char(ext), char(cat)};
    corpo += ret;
    corpo += char(brs.size() & 0xFF);
    corpo += char(brs.size() >> 8);
    corpo += brs;
    return std::string(1, kCodecEscSOH) + corpo + CodecEscSoma(corpo);
}

// Short replies carry no SOH, length or checksum; they reach their six bytes only when the status
// has four.
std::string CodecEscECF::Curta(char controle, int cat, const std::string& ret) {
    return std::string(1, controle) + char(cat) + ret;
}

// Answers 0 while more bytes are needed, Lixo when the first byte is not SOH, and otherwise the
// frame's size. The checksum is left to Decodifica, so a damaged frame can still be taken out
// whole and refused.
size_t CodecEscECF::FimDoQuadro(std::string_view entrada) {
    if (entrada.empty()) return 0;
    if (entrada[0] != kCodecEscSOH) return Lixo;
    if (entrada.size() < 6) return 0;
    // The 7 counts SOH, SEQ, CMD, EXT, the two length bytes and the checksum. Length bytes 0x05
    // 0x01 mean 261 bytes of parameters and a frame of 268. The test for six bytes above
    // guarantees that both can be read.
    const size_t total = 7 + CodecEscByte(entrada, 4) + 256u * CodecEscByte(entrada, 5);
    return entrada.size() < total ? 0 : total;
}

bool CodecEscECF::Decodifica(std::string_view quadro, ECFPeerPedido& pedido) {
    if (quadro.size() < 7 || quadro[0] != kCodecEscSOH) return false;
    const size_t tamanho = CodecEscByte(quadro, 4) + 256u * CodecEscByte(quadro, 5);
    if (quadro.size() != tamanho + 7) return false;
    // The sum starts after SOH and takes five header bytes plus the parameters: with 3 bytes of
    // parameters it covers positions 1 to 8, and the checksum is at 9.
    if (CodecEscSoma(quadro.substr(1, tamanho + 5)) != quadro.back()) return false;
    const int cmd = CodecEscByte(quadro, 2), ext = CodecEscByte(quadro, 3);
    pedido.Sequencia = CodecEscByte(quadro, 1);
    // EXT is part of the key only for command 255; for the others it is ignored in the lookup and
    // survives only in the raw frame.
    pedido.Comando = cmd == 255 ? "255." + std::to_string(ext) : std::to_string(cmd);
    pedido.Campos.clear();
    const std::string dados(quadro.substr(6, tamanho));
    size_t inicio = 0;
    // Empty fields are kept, so "A||B|" gives "A", "" and "B". A final bar adds no further field,
    // and text after the last bar counts as one.
    for (size_t fim; (fim = dados.find('|', inicio)) != std::string::npos; inicio = fim + 1)
        pedido.Campos.push_back(dados.substr(inicio, fim - inicio));
    if (inicio < dados.size()) pedido.Campos.push_back(dados.substr(inicio));
    return true;
}

// The explicit length 4 is needed because the literal holds NULs; without it the string would end
// after 0x02 and the reply would be three bytes short.
std::string CodecEscECF::Rejeita(std::string_view) { return Curta(kCodecEscNAK, 15, std::string("\x02\0\0\0", 4)); }

std::string CodecEscECF::Nak() { return Curta(kCodecEscNAK, 15, std::string("\x02\0\0\0", 4)); }

std::string CodecEscECF::Recebido(const ECFPeerPedido& pedido) {
    // The number is stored before the busy test, so a SYN after a busy answer already reports this
    // frame.
    sequencia_ = pedido.Sequencia;
    if (ocupadoAntes_ > 0) {
        // One busy answer is used up for each frame: after OcupadoAntes(2) two frames get DC1 and
        // the third gets ACK.
        --ocupadoAntes_;
        return Curta(kCodecEscDC1, 0, std::string(4, '\0'));
    }
    return std::string(1, kCodecEscACK);
}

std::string CodecEscECF::Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer&) {
    // Blocks of the previous reply are dropped, or an ENQ could collect stale data.
    blocos_.clear();
    const int seq = pedido.Sequencia;
    // CMD and EXT are echoed from the raw bytes because the text key does not always hold EXT.
    // Decodifica does not fill Quadro, so the caller must set it before this call.
    const int cmd = CodecEscByte(pedido.Quadro, 2), ext = CodecEscByte(pedido.Quadro, 3);
    if (!resultado.Ok) {
        int cat = 0, motivo = 0;
        CodecEscCodigo(resultado.Erro, cat, motivo);
        // An error is one block without data, with the reason in the first status byte: "2.1"
        // gives CAT 2 and status 01 00 00 00.
        blocos_.push_back(Bloco(seq, cmd, ext, cat, std::string{char(motivo), 0, 0, 0}, ""));
        return {};
    }
    const std::string& dados = resultado.Dados;
    size_t pos = 0;
    // The test comes at the end so that an empty result still makes one block, marked as the last.
    // 600 bytes make blocks of 256, 256 and 88; exactly 256 make just one.
    do {
        const std::string parte = dados.substr(pos, TamanhoBloco);
        pos += parte.size();
        const bool ultimo = pos >= dados.size();
        blocos_.push_back(Bloco(seq, cmd, ext, 0, std::string{char(ultimo ? 1 : 0), 0, 0, 0}, parte));
    } while (pos < dados.size());
    return {};  // each block waits for its ENQ
}

// Returns how many bytes it used and puts the answer in resposta. 0 means that the input does not
// begin with SYN or ENQ, or that an ENQ still lacks its block number.
size_t CodecEscECF::Controle(std::string_view entrada, ECFPeer&, std::string& resposta) {
    if (entrada.empty()) return 0;
    if (entrada[0] == kCodecEscSYN) {
        resposta = std::string{kCodecEscSYN, char(sequencia_)};
        return 1;
    }
    if (entrada[0] == kCodecEscENQ) {
        if (entrada.size() < 2) return 0;
        const size_t spr = CodecEscByte(entrada, 1);
        // The busy count goes down only while a reply is waiting; an ENQ with no blocks gets DC1
        // anyway and leaves the count for later.
        if (ocupadoDepois_ > 0 && !blocos_.empty()) {
            --ocupadoDepois_;
            resposta = Curta(kCodecEscDC1, 0, std::string(4, '\0'));
            return 2;
        }
        // Reading a block does not remove it, so the host can ask for the same number again. With
        // two blocks, 0 and 1 are served and 2 gets the busy answer.
        resposta = spr < blocos_.size() ? blocos_[spr] : Curta(kCodecEscDC1, 0, std::string(4, '\0'));
        return 2;
    }
    return 0;
}

void CodecEscECF::AcrescentaCaixaEFuncoes() {
    // A text parameter as printed: the NUL that ends the last line is not part of it.
    auto texto = [](const ECFPeerPedido& p, size_t i) {
        std::string t = CodecEscCampo(p, i);
        while (!t.empty() && t.back() == '\0') t.pop_back();
        return t;
    };
    auto fixo = [](ECFPeer&, const ECFPeerPedido&) { return std::string(); };
    const std::vector<ECFPeerComando> linhas = {
        {"23", [texto](ECFPeer& peer, const ECFPeerPedido& p) {
             TDAZaECF& e = peer.ECF();
             // Both numbers are decoded before the type is chosen, so a field that is not a number
             // is refused with the memory untouched.
             const double valor = double(CodecEscInteiro(p, 1)) / 100.0;
             const int64_t tipo = CodecEscInteiro(p, 0);
             if (tipo == 2) e.Sangria(valor, texto(p, 2));
             else if (tipo == 1) e.Suprimento(valor, texto(p, 2));
             else throw EDAZaECFErro("Parâmetro inválido: " + CodecEscCampo(p, 0));
             return CodecEscJunta({Trim(e.NumCupom()), FormatDateTime("ddmmyyyyhhnnss", e.DataHora()),
                                   CodecEscCentavos(e.VendaBruta()), Trim(e.NumSerie())});
         }},
        {"11", [](ECFPeer& peer, const ECFPeerPedido&) {
             peer.ECF().CortaPapel();
             return std::string();
         }},
        {"154", [](ECFPeer& peer, const ECFPeerPedido& p) {
             peer.ECF().IdentificaOperador(CodecEscCampo(p, 0));
             return std::string();
         }},
        // The readings of the fiscal memory print what the memory has; nothing changes in it.
        {"22", fixo},
        {"80", fixo},
        {"24", fixo},
        {"14", fixo},
        {"15", fixo},
    };
    // Appending keeps the commands already there; the keys added here must not repeat theirs.
    tabela_.Comandos.insert(tabela_.Comandos.end(), linhas.begin(), linhas.end());
}

}  // namespace vantre::test

#pragma once
// The simulated printer's codec for the DataRegis protocol. The host's frame is
// FEh SEQ letter N data CHK (CHK the sum of letter, N and data). A command is acknowledged with
// ACK CR, and the status poll "R" that follows gets the status block (state letter, paper,
// drawer, error letter of the command in its sixth byte); a query ("P…", "l", the clock, counters
// and tables: CodecDataRegisTabelas.cpp) is acknowledged with BS CR and its data follows in
// blocks of up to 32 bytes, each FEh SEQ letter length data CHK and CR, the host asking for the
// next with EOT; the last ends SUB CR. An "R" on its own is
// acknowledged like a command. The printer's firmware is "01.05" (family 05/06) unless another
// is given ("01.03", "01.04": the tables and counters of those firmwares).

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/ecf/ECFPeerCodec.h"

namespace vantre {
class TDAZaECF;
class TDAZaECFAliquota;
class TDAZaECFFormaPagamento;
}  // namespace vantre

namespace vantre::test {

class CodecDataRegis : public ECFPeerCodec {
public:
    explicit CodecDataRegis(std::string versao = "01.05");

    const ECFPeerTabela& Tabela() const override { return tabela_; }
    size_t FimDoQuadro(std::string_view entrada) override;
    bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) override;
    std::string Rejeita(std::string_view quadro) override;
    std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) override;
    size_t Controle(std::string_view entrada, ECFPeer& peer, std::string& resposta) override;

    // A block of a reply, as the printer frames it.
    static std::string Bloco(int seq, char letra, const std::string& dados, bool ultimo);

    // ---- counters, tables and cheques ----
    // The memory's rates in the printer's order, its index being the position as two digits:
    // the taxed rates, then the substitution, exemption and non-incidence totalizers (F, I, N).
    static std::vector<TDAZaECFAliquota*> AliquotasDataRegis(TDAZaECF& ecf);
    // The memory's payment forms in the printer's order (the change form is not one of them).
    static std::vector<TDAZaECFFormaPagamento*> FormasDataRegis(TDAZaECF& ecf);
    // A query answered with these data instead of the memory's (a table as a test writes it).
    void DadosFixos(char letra, const std::string& dados) { fixos_[letra] = dados; }
    // The cheques printed ("UA" and its parameters, as received).
    const std::vector<std::string>& Cheques() const { return cheques_; }

    // ---- faults of a printer ----
    // The check byte of every block adds the block's sequence number too (a firmware whose check
    // bytes differ from the frame's rule).
    void VerificacaoComSequencia(bool sim) { comSequencia_ = sim; }
    // The next frame of this command letter is acknowledged with ACK CR, and so is everything
    // after it (status polls, EOTs) until a frame of another letter than it and "R" arrives.
    void PresoNoACK(char letra) { preso_ = letra; }

    // ---- the coupon's commands: items, payments, cancellations, the message, reports, X, Z ----
    // The next `polls` status blocks give the state letter "X" (still printing).
    void Imprimindo(int polls) { imprimindo_ = polls; }
    // The commands of the coupon's table whose reply is data in blocks.
    static bool ConsultaCupom(const ECFPeerPedido& pedido);

private:
    ECFPeerTabela tabela_;
    std::string versao_;
    std::map<char, std::string> fixos_;
    std::vector<std::string> unidades_ = {"01UN", "02KG"};  // "m": index (2) and unit (2)
    std::vector<std::string> cheques_;
    bool Familia0304() const;
    void TabelasEContadores();
    std::vector<std::string> blocos_;  // what the next EOTs get
    bool esperaPoll_ = false;          // a command was acknowledged: the next "R" is its poll
    bool comSequencia_ = false;
    char preso_ = 0;                   // PresoNoACK's letter, until its frame comes
    bool repetindoACK_ = false;        // its frame came: every answer is ACK CR
    std::string BlocoDaImpressora(int seq, char letra, const std::string& dados, bool ultimo) const;
    char erro_ = 'K';                  // the error letter of the last command

    void ComandosCupom();
    std::vector<std::string> registros_;  // item records of the open coupon, in sale order
    std::string mensagem_;                // the programmed message, printed when a coupon ends
    int imprimindo_ = 0;
};

}  // namespace vantre::test

/*
 * Fills the kitchen report template from a ticket and prints it. The ticket's lines form the
 * master source; ingredients and observations are detail sources that show the rows of whichever
 * line the master stands on. The layout is prepared once and the same result is printed for every
 * copy.
 */
#include "shell/printing/RelatorioProducao.h"

#include <memory>
#include <vector>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Workstation.h"
#include "report/RecordSource.h"
#include "report/ReportEngine.h"
#include "report/ReportPrinter.h"
#include "report/ReportTemplate.h"

namespace vantre {

namespace {

// The rows of the master's current line: one set of rows per line of the ticket.
class TFonteDaLinha : public TRecordSource {
public:
    // `linhas` is kept by reference and must outlive this source; the row sets are owned, and must
    // be in the same order as the master's lines.
    TFonteDaLinha(const TRecordSource& linhas, std::vector<TMemRecordSource> porLinha)
        : linhas_(linhas), porLinha_(std::move(porLinha)) {}
    void First() override {
        // The row set is chosen only here, so First must be called after each move of the master;
        // Next, Eof and FieldText keep using the last choice. Before the first call the source
        // counts as ended.
        atual_ = Atual();
        if (atual_) atual_->First();
    }
    void Next() override {
        if (atual_) atual_->Next();
    }
    bool Eof() const override { return !atual_ || atual_->Eof(); }
    int RecNo() const override { return atual_ ? atual_->RecNo() : 0; }
    bool FieldText(const std::string& nome, std::string& texto) const override {
        return atual_ && !atual_->Eof() && atual_->FieldText(nome, texto);
    }

private:
    TMemRecordSource* Atual() {
        const size_t i = size_t(linhas_.RecNo() - 1);
        return i < porLinha_.size() ? &porLinha_[i] : nullptr;
    }
    const TRecordSource& linhas_;
    std::vector<TMemRecordSource> porLinha_;
    TMemRecordSource* atual_ = nullptr;
};

}  // namespace

TPreparedReport PreparaRelatorioProducao(const TicketProducao& t, const std::string& emissao) {
    const std::string arquivo = ProgramFolder::File("Relatorios/repImpressaoCozinha.fr3");
    std::string xml;
    if (!ReadWholeFile(arquivo, xml)) throw Exception("O modelo de relatório \"" + arquivo + "\" não foi encontrado.");
    std::unique_ptr<TReport> rep = LoadReportTemplate(xml);

    const std::string numero = std::to_string(t.nro_venda);
    // The sale's header values are given both as variables and as columns of every line, so a
    // template can read them either way.
    rep->SetVariable("sDataHora", emissao);
    rep->SetVariable("titulo", TituloTicketProducao(t));
    rep->SetVariable("mesa_delivery", t.mesa_delivery);
    rep->SetVariable("nome_mesa", t.nome_mesa);
    rep->SetVariable("nro_venda", numero);
    rep->SetVariable("garcom", t.garcom);
    rep->SetVariable("tipo_venda", t.tipo_venda);

    TMemRecordSource linhas({"mesa_delivery", "nome_mesa", "nro_venda", "garcom", "item", "produto", "observacao",
                             "item_fracionado", "quantidade", "qtde_fracao", "tipo_venda", "b_taxa_entrega",
                             "agendamento", "observacoes"});
    std::vector<TMemRecordSource> ingredientes, observacoes;
    for (const ItemTicketProducao& it : t.itens) {
        const bool fracionado = it.item_fracionado > 0;
        // `qtde_fracao` always uses this form of the quantity, while `quantidade` uses it only
        // when the line's item_fracionado is above 0.
        const std::string fracao = QuantidadeTicketProducao(it.quantidade_impressao, true);
        std::string textoObs;
        for (const auto& o : it.observacoes) textoObs += (textoObs.empty() ? "" : "\n") + o;
        // The values follow the column order declared for `linhas`. The "observacao" column stays
        // empty; the joined notes, one per text line, go into the last column, "observacoes".
        linhas.AddRow({t.mesa_delivery, t.nome_mesa, numero, t.garcom, std::to_string(it.item), it.produto,
                       "", std::to_string(it.item_fracionado),
                       QuantidadeTicketProducao(it.quantidade_impressao, fracionado), fracao, t.tipo_venda,
                       t.b_taxa_entrega ? "1" : "0", t.agendamento, textoObs});
        TMemRecordSource ingr({"descricao", "quantidade", "uni_003"});
        for (const auto& i : it.ingredientes) ingr.AddRow({i.descricao, Format("%.3f", {i.quantidade}), i.unidade});
        // Pushed even when the line has no ingredients: an omitted set would shift the rows of all
        // later lines onto the wrong product.
        ingredientes.push_back(std::move(ingr));
        TMemRecordSource obs({"texto"});
        for (const auto& o : it.observacoes) obs.AddRow({o});
        observacoes.push_back(std::move(obs));
    }
    TFonteDaLinha ingr(linhas, std::move(ingredientes)), obs(linhas, std::move(observacoes));
    TMemRecordSource cliente({"cli_002", "cep_003", "cep_004"});
    // Without a customer the source is still bound, just with no rows.
    if (t.tem_cliente) cliente.AddRow({t.cliente_nome, t.cliente_bairro, t.cliente_endereco});
    // The bound sources are locals of this function, so Prepare has to finish before it returns;
    // the prepared report is what leaves.
    rep->BindSource("dbImpressaoCozinha", &linhas);
    rep->BindSource("dbImpressaoCozinhaIngr", &ingr);
    rep->BindSource("dbImpressaoCozinhaObs", &obs);
    rep->BindSource("dbImpressaoCozinhaCli", &cliente);
    return TReportEngine().Prepare(*rep);
}

void ImprimeRelatorioProducao(const TicketProducao& ticket, const std::string& impressora, const std::string& emissao,
                              int vias) {
    const TPreparedReport preparado = PreparaRelatorioProducao(ticket, emissao);
    // Each copy is a separate job, so an error on the second comes after the first was sent. A
    // count of 0 or less prints nothing.
    for (int i = 0; i < vias; ++i) PrintReport(preparado, {impressora, 1, false, "Pedido " + std::to_string(ticket.nro_venda)});
}

}  // namespace vantre

// The texts of the ESC/ECF error replies: one row per category, its reasons in order from 1.
#include <map>

#include "ecf/drivers/daruma/DAZaECFDaruma.h"
#include "ecf/drivers/epson/DAZaECFEpson.h"
#include "ecf/drivers/escecf/DAZaECFEscECF.h"

namespace vantre {

namespace {

// One error category: its title and the texts of its reasons. Reason n sits at position n-1, and
// an empty list means the reasons have no text here.
struct EscECFCategoria {
    const char* Texto;
    std::vector<std::string> Motivos;
};

// Reasons 1 to 5 of the document categories (5, 6, 7): a document of some kind is open.
const char* const kEscECFAberto[5] = {
    "Comando enviado não pode ser executado, pois existe um Cupom Fiscal aberto.",
    "Comando enviado não pode ser executado, pois existe um Comprovante Não Fiscal aberto.",
    "Comando enviado não pode ser executado, pois existe um Comprovante de Crédito ou Débito aberto.",
    "Comando enviado não pode ser executado, pois existe um Estorno de Comprovante de Crédito ou Débito aberto.",
    "Comando enviado não pode ser executado, pois existe um Relatório Gerencial aberto.",
};

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid and later calls only read it.
const std::map<int, EscECFCategoria>& EscECFCategorias() {
    static const std::map<int, EscECFCategoria> tabela = [] {
        // The number in each of these names is the reason's place in category 5. Category 6 reuses
        // the texts one place earlier, so c5_8 is reason 7 there.
        const std::string c5_8 =
            "A quantidade de parcelas somente pode ser especificada para os pagamentos que envolvam meios que "
            "aceitem a emissão de CCD.";
        const std::string c5_9 = "Limite máximo de pagamentos por documento já foi atingido.";
        const std::string c5_11 = "Comando não pode ser executado em documento não pago.";
        const std::string c5_12 = "Comando não pode ser executado após desconto ou acréscimo em Subtotal";
        const std::string c5_13 = "Comando de acréscimo/desconto já executado.";
        const std::string c5_14 = "Comando de consumidor já executado no clichê";
        const std::vector<std::string> abertos(kEscECFAberto, kEscECFAberto + 5);
        // Puts the five open-document texts in front of a category's own, so the first text passed
        // to it becomes reason 6.
        auto com = [&](std::vector<std::string> resto) {
            std::vector<std::string> m = abertos;
            m.insert(m.end(), resto.begin(), resto.end());
            return m;
        };
        std::map<int, EscECFCategoria> t;
        // A reason's number is nothing but its place in the list. A text inserted or removed in
        // the middle would shift all those after it and give the wrong message for their codes.
        t[1] = {"Comando Inválido", {"O comando enviado para a impressora não existe no Software Básico"}};
        // CarregaAliquotas accepts reason 1 of this category from an Epson as an empty rate table.
        t[2] = {"Erro em parâmetro do comando",
                {"Conteúdo de parâmetro inválido no comando.", "Falta parâmetro no comando",
                 "Excesso de parâmetros no comando", "COO inicial maior que COO final.",
                 "CRZ inicial maior que CRZ final", "Data inicial maior que Data final"}};
        t[3] = {"Overflow de capacidade", {"Excedeu a capacidade máxima do totalizador."}};
        t[4] = {"Erro de contexto",
                {"Comando só pode ser executado em intervenção", "Comando não pode ser executado em intervenção",
                 "Comando não pode ser executado localmente", "Comando não pode ser executado remotamente"}};
        // ReducaoZ acts on reason 1 here, the open Cupom Fiscal, by sending CMD 31 and trying
        // again.
        t[5] = {"Erro em Cupom Fiscal",
                com({"Comando enviado não pode ser executado, pois o ECF está em repouso.",
                     "A quantidade máxima de itens em um Cupom Fiscal foi ultrapassada.", c5_8, c5_9,
                     "Cancelamento de um Cupom Fiscal somente será permitido após o estorno de todos os CCDs "
                     "emitidos.",
                     c5_11, c5_12, c5_13, c5_14})};
        t[6] = {"Erro em Comprovante Não Fiscal",
                com({"A quantidade máxima de itens em um Comprovante Não Fiscal foi ultrapassada.", c5_8, c5_9,
                     "Cancelamento de um Comprovante Não Fiscal somente será permitido após o estorno de todos os "
                     "CCDs emitidos.",
                     c5_11, c5_12, c5_13, c5_14})};
        // With the five shared texts this list reaches reason 14: the missing CCD is 6 and the
        // text sent to a closed report is 14.
        t[7] = {"Erro em Relatório Gerencial ou CCD",
                com({"Não existe CCD para o pagamento especificado.", "CCD especificado já foi impresso.",
                     "CCD especificado já foi re-impresso", "CCD especificado já foi estornado.",
                     "CDD não especificado no estorno não foi impresso",
                     "limite máximo de CCD\u2019s por cupom foi excedido.",
                     "Comando enviado não pode ser executado dentro de CCD",
                     "Documento anterior diferente de Cupom Fiscal e Comprovante Não fiscal.",
                     "Envio de texto genérico para CCD ou Relatório Gerencial já fechado."})};
        t[8] = {"Erro em Redução Z", {"Redução Z pendente ou já realizada na data"}};
        t[9] = {"Integridade",
                {"Memória Fiscal inicializada em outro ECF", "Memória de Fita Detalhe inicializada em outro de ECF.",
                 "Marca do ECF, Tipo ou Modelo incompatível com o gravado na Memória Fiscal.",
                 "Número de série da MF diferente do gravado na MFD.", "Não foi localizado o número de série na MF.",
                 "Não foi localizado na MF o registro do BR.", "Não foi localizado na MF o Símbolo da moeda.",
                 "Não foram localizados na MF os símbolos de criptografia do GT.",
                 "Não foi localizado na MF o CNPJ/ IE ou IM do usuário", "Versão do Software básico inválida.",
                 "Memória Fiscal foi desconectada.", "MFD foi desconectada", "Erro de gravação na Memória fiscal.",
                 "Erro de gravação na MFD", "Erro na recuperação de dados da MF.",
                 "Erro na recuperação de dados da MFD", "Checksum inválido no comando recebido pelo ECF."}};
        t[10] = {"Cheque/CMC-7", {"Documento não inserido"}};
        t[11] = {"Autenticação", {"Excedida a quantidade permitida.", "Não permitida na condição"}};
        // No reason texts: the message for this category ends with the bare reason number.
        t[12] = {"Sem Papel", {}};
        // Reason 3, a clock behind the last recorded document, is the one ReducaoZ answers by
        // retrying with the printer's own clock.
        t[13] = {"Relógio",
                 {"Qualquer alteração do relógio não permitida.", "Entrada ou saída de verão não permitida",
                  "Relógio com data/hora anterior ao último documento gravado na MFD.",
                  "Data/hora do relógio inválida"}};
        t[14] = {"Programação",
                 {"Índice de alíquota de ICMS já existente.", "Índice de alíquota de ISSQN já existente  ",
                  "Índice de ISSQN não permitido.", "Índice de Meio de pagamento já existente",
                  "Índice de Não Fiscal já existente.", "Índice de relatório gerencial já existente",
                  "Excedida a quantidade máxima"}};
        t[15] = {"Protocolo",
                 {"Caractere de controle inválido no comando recebido pelo ECF.",
                  "Checksum inválido no comando recebido pelo ECF"}};
        // Listed so that the category has a title. Its reasons differ by make, and
        // DescricaoMotivoEscECF looks for them elsewhere.
        t[16] = {"Erro específico do Fabricante", {}};
        return t;
    }();
    return tabela;
}

}  // namespace

std::string DescricaoCategoriaEscECF(int Categoria) {
    const auto& t = EscECFCategorias();
    auto it = t.find(Categoria);
    // An unknown category gives an empty string, not an error; the full message then reads
    // "Categoria: 20-" with nothing after the dash.
    return it == t.end() ? std::string() : std::string(it->second.Texto);
}

std::string DescricaoMotivoEscECF(int Categoria, int Motivo, TDAZaECFEscECFMarca Marca, uint8_t SPR) {
    // Manufacturer errors leave the common table before any look-up. Epson needs SPR as well as
    // the reason, Daruma only the reason, and both receive the reason cut to 8 bits. Other makes
    // get an empty text.
    if (Categoria == 16) {
        if (Marca == TDAZaECFEscECFMarca::Epson) return DescricaoErroEpson(SPR, uint8_t(Motivo));
        if (Marca == TDAZaECFEscECFMarca::Daruma) return DescricaoErroFabricante(uint8_t(Motivo));
        return {};
    }
    const auto& t = EscECFCategorias();
    auto it = t.find(Categoria);
    // Reasons count from 1, so 0, negatives and numbers past the list give an empty text. Testing
    // for less than 1 first matters, because a negative would become a huge value as size_t.
    // Category 10 has one text: reason 1 reads position 0 and reason 2 returns empty.
    if (it == t.end() || Motivo < 1 || size_t(Motivo) > it->second.Motivos.size()) return {};
    return it->second.Motivos[size_t(Motivo - 1)];
}

std::string TDAZaECFEscECFResposta::DescreveErroResposta(TDAZaECFEscECFMarca Marca) const {
    // Category 0 means the reply carries no error, so there is nothing to describe.
    if (fsCAT == 0) return {};
    // Category 8 with reason 1 gives "Categoria: 8-Erro em Redução Z" and, on a second line,
    // "Motivo: 1-Redução Z pendente ou já realizada na data".
    std::string texto = "Categoria: " + std::to_string(fsCAT) + "-" + DescricaoCategoriaEscECF(fsCAT) + "\r\n" +
                        "Motivo: " + std::to_string(fsRET.ECF());
    const std::string motivo = DescricaoMotivoEscECF(fsCAT, fsRET.ECF(), Marca, fsRET.SPR());
    // The dash comes only with a text, so category 12 with reason 2 ends in "Motivo: 2". The
    // number remains in the message even when no description is known.
    if (!motivo.empty()) texto += "-" + motivo;
    return texto;
}

}  // namespace vantre

/*
 * Takes an outgoing invoice to its authorisation, from the list or from the closing of a sale. The
 * closing finds the sale's invoice or imports it, then acts on the stored status: 0 is sent, 12 is
 * consulted, 11 is done, and others stop the closing. The status is read again after each send or
 * consultation, because that is where the outcome is taken from. A sale is marked and the closing
 * told to go on only at status 11.
 */
#include "invoices/EnvioNotaSaida.h"

#include <string>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "invoices/ImportarVenda.h"
#include "invoices/AcoesNotaSaida.h"
#include "invoices/uGeradorNFe.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace vantre {

// Gathers the missing fields first and shows them in one message, so the operator can complete the
// register in one go. A customer whose row or company does not match the invoice's counts as not
// found.
void VerificaClienteNota(int id_nota, int id_empresa) {
    TQuery q;
    if (!AbreSQL(q,
                 "select c.cli_002, c.cli_004, c.cli_005, c.situacao_ie, c.cep_004, c.cli_008, c.cep_002, c.cep_003,"
                 " c.cidade_desc, c.uf from nota_saida n join clientes c on c.cli_001 = n.id_cliente and c.emp_001 ="
                 " n.id_empresa where n.id_nota_saida=:id and n.id_empresa=:emp",
                 {id_nota, id_empresa})) {
        MessageBox("Cliente não encontrado!", "Atenção", DialogIcon::Information);
        Abort();
    }
    auto vazio = [&](const char* campo) { return Trim(q.FieldByName(campo).AsString()).empty(); };
    std::string faltam;
    const std::string documento = Trim(q.FieldByName("cli_004").AsString());
    // Eleven zeros, as typed for a customer without a document, count as missing.
    if (documento.empty() || documento == "00000000000") faltam += "CPF/CNPJ\r";
    // The registration number is demanded only of customers whose situacao_ie is "C".
    if (Trim(q.FieldByName("situacao_ie").AsString()) == "C" && vazio("cli_005")) faltam += "RG/IE\r";
    if (vazio("cep_004")) faltam += "ENDEREÇO\r";
    if (vazio("cli_008")) faltam += "NRO. ENDEREÇO\r";
    if (vazio("cep_002")) faltam += "CEP\r";
    if (vazio("cep_003")) faltam += "BAIRRO\r";
    if (vazio("cidade_desc")) faltam += "CIDADE\r";
    if (vazio("uf")) faltam += "UF\r";
    if (!faltam.empty()) {
        MessageBox("VERIFIQUE OS DADOS ABAIXO NO CADASTRO DO CLIENTE\r" + faltam, "Atenção", DialogIcon::Warning);
        Abort();
    }
}

int SituacaoNotaSaida(int id_nota, int id_empresa) {
    int situacao = -1;
    if (!BuscaValorInteiro(situacao, "select id_situacao from nota_saida where id_nota_saida=:id and id_empresa=:emp",
                           {id_nota, id_empresa}, "", false))
        return -1;
    return situacao;
}

void EnviaNotaSaida(int id_nota, int id_empresa, int id_usuario) {
    // Kept outside the "Error: " prefix: the check has already shown its own message when it
    // aborts.
    VerificaClienteNota(id_nota, id_empresa);
    ComPrefixoErro("Error: ", [&] {
        AutorizaNotaSaida(id_nota, id_empresa, id_usuario);
    });
}

bool EmissorNFeNotas::Disponivel() {
    try {
        // A configuration that cannot even be read counts as an issuer not available, so the
        // caller gets an answer and not an error.
        return ConfiguracaoNFeOk();
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// The authorised invoice's key on its sale, as every fiscal document of a sale leaves it: a closing
// retried after it was cut sees the sale's document issued and issues none.
void MarcaVendaAutorizada(int id_venda, int id_nota, int id_empresa) {
    // The key is copied inside the database, straight from the invoice row, and the join on the
    // company keeps both rows in the same one.
    ExecutaSQLParametros(
        "update venda v set ven_038 = n.chave_autorizacao, tipofiscal = 'NFE' from nota_saida n"
        " where n.id_nota_saida=:id and n.id_empresa=:emp and v.ven_001=:venda and v.emp_001=n.id_empresa",
        {id_nota, id_empresa, id_venda});
}

// "\r\n" + the authority's code and reason stored with the invoice ("" when none).
std::string MotivoNota(int id_nota, int id_empresa) {
    TQuery q;
    if (!AbreSQL(q, "select coalesce(cstat, 0) as cstat, coalesce(motivo, '') as motivo from nota_saida"
                    " where id_nota_saida=:id and id_empresa=:emp",
                 {id_nota, id_empresa}) ||
        q.FieldByName("cstat").AsInteger() == 0)
        return "";
    return "\r\n" + q.FieldByName("cstat").AsString() + " - " + q.FieldByName("motivo").AsString();
}

}  // namespace

// Returns true when the sale has its authorised invoice. False leaves the closing open, and a
// later call picks up the same invoice from its stored status.
bool EmissorNFeNotas::EmitirNFe(int id_venda, int id_usuario) {
    const int empresa = ProjetoAtual().iEmp;
    int id_nota = 0, numero = 0;
    {
        TQuery q;
        // The oldest invoice of the sale is taken, so repeated closings work on the same one.
        if (AbreSQL(q, "select id_nota_saida, numero from nota_saida where id_venda=:venda and id_empresa=:emp"
                       " order by id_nota_saida limit 1",
                    {id_venda, empresa})) {
            id_nota = q.FieldByName("id_nota_saida").AsInteger();
            numero = q.FieldByName("numero").AsInteger();
        }
    }
    if (id_nota == 0) {
        id_nota = ImportaVendaNota(id_venda, id_usuario);
        // No invoice came out of the import, so there is nothing to send and the closing stays
        // open.
        if (id_nota == 0) return false;
        BuscaValorInteiro(numero, "select numero from nota_saida where id_nota_saida=:id and id_empresa=:emp",
                          {id_nota, empresa}, "", false);
    }
    int situacao = SituacaoNotaSaida(id_nota, empresa);
    if (situacao == 12) {
        // Sent before without an answer: sending it again would issue it twice.
        ComPrefixoErro("Error: ", [&] {
            ConsultaNotaSaida(id_nota, empresa, id_usuario);
        });
        // The consultation may have settled it. Status 11 goes on to mark the sale; 0 returns
        // false below, and the next confirmation sends the invoice again.
        situacao = SituacaoNotaSaida(id_nota, empresa);
        if (situacao == 12)
            throw Exception(Format("Error: A NF-e %d desta venda foi enviada e aguarda o retorno da SEFAZ. Consulte-a "
                                   "na tela de Nota Fiscal antes de encerrar a venda de novo.",
                                   {numero}));
    } else if (situacao == 0) {
        EnviaNotaSaida(id_nota, empresa, id_usuario);
        situacao = SituacaoNotaSaida(id_nota, empresa);
        // The closing stays open: the cashier is told why and what the next confirmation does.
        if (situacao == 12)
            MessageBox(Format("A NF-e %d desta venda foi enviada e aguarda o retorno da SEFAZ. Confirme o encerramento "
                              "de novo para consultá-la.",
                              {numero}),
                       "Atenção", DialogIcon::Warning);
        else if (situacao != 11)
            MessageBox(Format("A NF-e %d desta venda não foi autorizada pela SEFAZ.", {numero}) + MotivoNota(id_nota, empresa),
                       "Atenção", DialogIcon::Warning);
    } else if (situacao != 11) {
        // Cancelled, voided or denied: not this sale's document any more.
        MessageBox(Format("Já foi gerada a nota %d para a Venda selecionado!", {numero}), "Atenção",
                   DialogIcon::Information);
        Abort();
    }
    if (situacao != 11) return false;
    // Also reached when the invoice was authorised in an earlier run, which completes a closing
    // that was cut between the authorisation and this mark.
    MarcaVendaAutorizada(id_venda, id_nota, empresa);
    return true;
}

bool EmissorNFeNotas::ExportarXMLPDF(const std::string& xml, const std::string& pasta_xml,
                                     const std::string& pasta_pdf) {
    TGerarNFe g;
    return g.ExportarXMLPDF(xml, pasta_xml, pasta_pdf);
}

void InstalaEmissorNFe() {
    // Static because its address is handed to the registry and has to stay valid after this
    // function returns.
    static EmissorNFeNotas emissor;
    RegistraEmissorNFe(&emissor);
}

}  // namespace vantre

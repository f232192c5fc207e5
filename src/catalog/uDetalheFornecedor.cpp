/*
 * Edits one supplier of the current company, a row of table fornecedor, on top of the base record
 * form. The constructor lays out the controls, binds them to fields and attaches the rules that
 * check the tax numbers and complete the address. Searches write the chosen value to the field
 * rather than to the control, so a picked CEP or city goes through the same rules as a typed one.
 * A doubtful tax number raises a question the operator may override, while a missing one stops the
 * save.
 */
#include "catalog/uDetalheFornecedor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Enderecos.h"
#include "shell/forms/RadioGroup.h"
#include "ui/EventBoundary.h"
#include "ui/Edits.h"

namespace vantre {

// Bindings and rules refer to the controls, so these are created first; Abre comes last, when the
// query, bindings, rules and checks are all in place.
TfrmDetalheFornecedor::TfrmDetalheFornecedor(QWidget* owner, int id_fornecedor)
    : TfrmModeloCadastroSimples(owner, "id_fornecedor", "id_situacao", id_fornecedor, true, true, true) {
    setObjectName("frmDetalheFornecedor");
    setWindowTitle("Cadastro de Fornecedor");
    auto* g = new QGridLayout(pnPrincipal);
    g->setHorizontalSpacing(8);
    int linha = 0, coluna = 0;
    // Two fields per row: caption and editor in columns 0-1 and 2-3.
    auto poe = [&](const char* rotulo, QWidget* w) {
        g->addWidget(new QLabel(QString::fromUtf8(rotulo), pnPrincipal), linha, coluna * 2);
        g->addWidget(w, linha, coluna * 2 + 1);
        // The column goes 0, 1 and back to 0 on the next row: "Código" and "Data de cadastro"
        // share row 0, and "Fornecedor" starts row 1.
        if (++coluna == 2) coluna = 0, ++linha;
    };
    // Creates the editor and places it at once, so the order of the calls below is the order on
    // the screen. A size of 0 sets no length limit here.
    auto texto = [&](const char* nome, const char* rotulo, int tamanho) {
        auto* e = new QLineEdit(pnPrincipal);
        e->setObjectName(nome);
        if (tamanho > 0) e->setMaxLength(tamanho);
        poe(rotulo, e);
        return e;
    };
    auto mascara = [&](const char* nome, const char* rotulo, std::string_view m) {
        auto* e = new TMaskEdit(pnPrincipal, std::string(m));
        e->setObjectName(nome);
        poe(rotulo, e);
        return e;
    };
    // Joins an editor and its "..." button in one widget for poe to place. The button is returned
    // through the reference, ready for the connects further down.
    auto comBusca = [&](QLineEdit* e, QPushButton*& botao, const char* nome) {
        auto* caixa = new QWidget(pnPrincipal);
        auto* h = new QHBoxLayout(caixa);
        h->setContentsMargins(0, 0, 0, 0);
        botao = new QPushButton("...", caixa);
        botao->setObjectName(nome);
        botao->setAutoDefault(false);
        botao->setFixedWidth(28);
        e->setParent(caixa);
        h->addWidget(e, 1);
        h->addWidget(botao);
        return caixa;
    };
    edCodigo = texto("edCodigo", "Código", 0);
    edDataCadastro = texto("edDataCadastro", "Data de cadastro", 0);
    edNomeFantasia = texto("edNomeFantasia", "Fornecedor", 100);
    edRazaoSocial = texto("edRazaoSocial", "Razão social", 100);
    // The letters J and F are what tipo_pessoa stores; they decide which of CNPJ and CPF can be
    // typed and which one is required.
    cxDBRadioGroup1 = new TRadioGroup("Tipo", {{"Jurídica", "J"}, {"Física", "F"}}, 2, pnPrincipal);
    cxDBRadioGroup1->setObjectName("cxDBRadioGroup1");
    poe("", cxDBRadioGroup1);
    edIE = texto("edIE", "Inscrição Estadual", 20);
    edCNPJ = mascara("edCNPJ", "CNPJ", MaskCNPJ);
    edCPF = mascara("edCPF", "CPF", MaskCPF);
    edIM = texto("edIM", "Inscrição municipal", 20);
    // Created directly rather than through mascara, which would place the editor in the grid by
    // itself; here it has to go inside the box with the search button. edCodCidade is handled the
    // same way.
    edCEP = new TMaskEdit(pnPrincipal, std::string(MaskCEP));
    edCEP->setObjectName("edCEP");
    poe("CEP", comBusca(edCEP, btBuscaCEP, "btBuscaCEP"));
    edLogradouro = texto("edLogradouro", "Endereço", 100);
    edNumero = texto("edNumero", "Número", 20);
    edComplemento = texto("edComplemento", "Complemento", 100);
    edBairro = texto("edBairro", "Bairro", 100);
    edCodCidade = new QLineEdit(pnPrincipal);
    edCodCidade->setObjectName("edCodCidade");
    poe("Código da cidade", comBusca(edCodCidade, btBuscaCidade, "btBuscaCidade"));
    edCidade = texto("edCidade", "Cidade", 100);
    edUF = texto("edUF", "UF", 2);
    edTelefone1 = texto("edTelefone1", "Telefone 1", 20);
    edTelefone2 = texto("edTelefone2", "Telefone 2", 20);
    edCelular1 = texto("edCelular1", "Celular 1", 20);
    edCelular2 = texto("edCelular2", "Celular 2", 20);
    edContato1 = texto("edContato1", "Nome contato 1", 100);
    edContato2 = texto("edContato2", "Nome contato 2", 100);
    edEmail = texto("edEmail", "Email", 100);
    edSite = texto("edSite", "Site", 100);
    edBanco = texto("edBanco", "Banco", 100);
    edAgencia = texto("edAgencia", "Agência", 20);
    edConta = texto("edConta", "Conta", 30);
    edCodigoMunicipio = texto("edCodigoMunicipio", "Código do município", 10);
    edCodigoIBGE = texto("edCodigoIBGE", "Código IBGE", 10);
    edCNAE = texto("edCNAE", "CNAE", 10);
    // Moves past a half-filled row. The 31 fields above fill rows 0 to 14 and leave "CNAE" alone
    // in row 15, so the notes start in row 16; without this step they would lie over row 15.
    if (coluna) coluna = 0, ++linha;
    mmObservacoes = new QPlainTextEdit(pnPrincipal);
    mmObservacoes->setObjectName("mmObservacoes");
    mmObservacoes->setMaximumHeight(60);
    g->addWidget(new QLabel("Observações", pnPrincipal), linha, 0);
    g->addWidget(mmObservacoes, linha, 1, 1, 3);
    g->setRowStretch(linha + 1, 1);
    connect(btBuscaCEP, &QPushButton::clicked, this, [this] { RunGuarded([this] { acBuscaCEP(); }); });
    connect(btBuscaCidade, &QPushButton::clicked, this, [this] { RunGuarded([this] { acBuscaCidade(); }); });

    Tabela = "fornecedor";
    SqlSelect = "select id_fornecedor, id_empresa, nome_fantasia, razao_social, tipo_pessoa, cnpj, cpf,"
                " inscricao_estadual, inscricao_municipal, endereco_cep, endereco_logradouro, endereco_numero,"
                " endereco_complemento, endereco_bairro, id_cidade, endereco_cidade, endereco_uf, telefone1, telefone2,"
                " celular1, celular2, nome_contato1, nome_contato2, email, site, banco, agencia, conta,"
                " codigo_municipio, codigo_ibge, cnae, observacoes, data_cadastro, id_usuario_cadastro, id_situacao"
                " from fornecedor where id_fornecedor = :id_fornecedor and id_empresa = :id_empresa";
    Vincula(edCodigo, "id_fornecedor", "Código").Exibe();
    Vincula(edDataCadastro, "data_cadastro", "Data de cadastro").Exibe().Mascara("dd/mm/yyyy hh:nn");
    Vincula(edNomeFantasia, "nome_fantasia", "Fornecedor", true);
    Vincula(edRazaoSocial, "razao_social", "Razão social", true);
    Vincula(cxDBRadioGroup1, "tipo_pessoa", "Tipo", true);
    // Only the number that fits the kind of person is open: CNPJ for J, CPF for F.
    Vincula(edCNPJ, "cnpj", "CNPJ").Digitos().Habilita([this] { return Campo("tipo_pessoa").AsString() == "J"; });
    Vincula(edCPF, "cpf", "CPF").Digitos().Habilita([this] { return Campo("tipo_pessoa").AsString() == "F"; });
    Vincula(edIE, "inscricao_estadual", "Inscrição Estadual");
    Vincula(edIM, "inscricao_municipal", "Inscrição municipal");
    Vincula(edCEP, "endereco_cep", "CEP");
    Vincula(edLogradouro, "endereco_logradouro", "Endereço");
    Vincula(edNumero, "endereco_numero", "Número");
    Vincula(edComplemento, "endereco_complemento", "Complemento");
    Vincula(edBairro, "endereco_bairro", "Bairro");
    Vincula(edCodCidade, "id_cidade", "Cidade");
    Vincula(edCidade, "endereco_cidade", "Cidade");
    Vincula(edUF, "endereco_uf", "UF").CaixaAlta();
    Vincula(edTelefone1, "telefone1", "Telefone 1");
    Vincula(edTelefone2, "telefone2", "Telefone 2");
    Vincula(edCelular1, "celular1", "Celular 1");
    Vincula(edCelular2, "celular2", "Celular 2");
    Vincula(edContato1, "nome_contato1", "Nome contato 1");
    Vincula(edContato2, "nome_contato2", "Nome contato 2");
    Vincula(edEmail, "email", "Email");
    Vincula(edSite, "site", "Site");
    Vincula(edBanco, "banco", "Banco");
    Vincula(edAgencia, "agencia", "Agência");
    Vincula(edConta, "conta", "Conta");
    Vincula(edCodigoMunicipio, "codigo_municipio", "Código do município");
    Vincula(edCodigoIBGE, "codigo_ibge", "Código IBGE");
    Vincula(edCNAE, "cnae", "CNAE");
    Vincula(mmObservacoes, "observacoes", "Observações");
    // Stock movements, their composition and the accounts payable refer to a supplier by
    // id_fornecedor within a company.
    Referencia("movimentoestoque", "id_fornecedor", "id_empresa");
    Referencia("movimento_estoque_composicao", "id_fornecedor", "id_empresa");
    Referencia("cpagar", "id_fornecedor", "id_empresa");

    // Both numbers share one routine; the flag selects the CNPJ or CPF cleaning and validation.
    RegraCampo("cnpj", [this] { RegraDocumento("cnpj", "CNPJ", true); });
    RegraCampo("cpf", [this] { RegraDocumento("cpf", "CPF", false); });
    // Completes the address from the CEP without overwriting what is there: with the street typed
    // and the district blank, only the district is taken. Each test reads its field at that
    // moment, so a value put in by an earlier step is respected too. An unknown CEP changes
    // nothing.
    RegraCampo("endereco_cep", [this] {
        TEnderecoCEP e;
        if (!LocalizaCEP(Campo("endereco_cep").AsString(), e)) return;
        auto vazio = [this](const char* campo) { return Trim(Campo(campo).AsString()).empty(); };
        if (Campo("id_cidade").IsEmpty() && e.id_cidade > 0) DefineCampo("id_cidade", e.id_cidade);
        if (vazio("endereco_logradouro") && !e.logradouro.empty()) DefineCampo("endereco_logradouro", e.logradouro);
        if (vazio("endereco_cidade") && !e.cidade.empty()) DefineCampo("endereco_cidade", e.cidade);
        if (vazio("endereco_bairro") && !e.bairro.empty()) DefineCampo("endereco_bairro", e.bairro);
        if (vazio("endereco_uf") && !e.uf.empty()) DefineCampo("endereco_uf", e.uf);
    });
    RegraCampo("id_cidade", [this] { RegraCidade(*this, "id_cidade", "endereco_cidade", "endereco_uf"); });
    // Checks only that the number for the kind of person is present. Whether it is valid was
    // already asked in RegraDocumento, where the operator may decide to keep it.
    Verificacao([this] {
        const std::string tipo = Campo("tipo_pessoa").AsString();
        if (tipo == "J" && Campo("cnpj").IsEmpty())
            return Recusa("O CNPJ não foi informado!", edCNPJ, "Atenção", DialogIcon::Question);
        if (tipo == "F" && Campo("cpf").IsEmpty())
            return Recusa("O CPF não foi informado!", edCPF, "Atenção", DialogIcon::Question);
        return true;
    });
    resize(900, 640);
    Abre();
}

// Starting values of a new supplier, with a code numbered within the company. Starting as J makes
// CNPJ the open and required number.
void TfrmDetalheFornecedor::NovoRegistro() {
    DefineCampo("id_fornecedor", ProximoCodigo("fornecedor", "id_fornecedor", ProjetoAtual().iEmp, "id_empresa", ""));
    DefineCampo("id_empresa", ProjetoAtual().iEmp);
    DefineCampo("id_usuario_cadastro", ProjetoAtual().iUsuario);
    DefineCampo("tipo_pessoa", "J");
    DefineCampo("id_situacao", 4);
    DefineCampo("data_cadastro", Clock::Now());
}

// Checks a typed number in two steps, validity and then duplicates, each ending in a question. Yes
// keeps the number and No empties the field. The empty test at the top also ends any new run
// caused by that emptying.
void TfrmDetalheFornecedor::RegraDocumento(const std::string& campo, const std::string& nome, bool cnpj) {
    const Variant valor = Campo(campo);
    if (valor.IsEmpty()) return;
    // The characters of the number: its digits, and the letters of an alphanumeric CNPJ.
    const std::string numero = cnpj ? CNPJCPFSemMascara(valor.AsString()) : SomenteNumeros(valor.AsString());
    // The question is asked only when validation fails, since && stops at a valid number.
    // Answering Yes does not end the routine: the duplicate search still follows.
    if (!(cnpj ? ValidaCNPJ(numero) : ValidaCPF(numero)) &&
        MessageBox("O " + nome + " informado é inválido! Deseja continuar com o registro mesmo assim?", "Atenção",
                   DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes) {
        DefineCampo(campo, Null);
        return;
    }
    // Any supplier of the company with this number however it was written, this one included.
    std::string fornecedor;
    // Both sides are compared without punctuation and in capitals, so a stored
    // "12.345.678/0001-95" matches 12345678000195. The column name is joined into the SQL text and
    // must stay one of the fixed names given by the constructor; the number itself goes as a
    // parameter. With several matches the lowest code is shown.
    if (!BuscaValorString(fornecedor,
                          "select id_fornecedor || ' - ' || nome_fantasia from fornecedor where id_empresa = :emp and"
                          " upper(regexp_replace(" + campo + ", '[^0-9A-Za-z]', '', 'g')) = upper(:numero)"
                          " order by id_fornecedor limit 1",
                          {ProjetoAtual().iEmp, numero}, "", false))
        return;
    if (MessageBox("O " + nome + " informado já está cadastrado para o fornecedor: \r\n" + fornecedor + "\r\n" +
                       "Deseja continuar com o registro mesmo assim?",
                   "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
        DefineCampo(campo, Null);
}

// Picks a CEP from a search, with a record in editing. The rule on endereco_cep then fills the
// blank address fields; a cancelled search leaves the record alone.
void TfrmDetalheFornecedor::acBuscaCEP() {
    edCEP->setFocus();
    if (!TemRegistro() || !EmEdicao()) return;
    Variant cep;
    if (PesquisaCEP(this, cep)) DefineCampo("endereco_cep", cep.AsString());
}

// Works like acBuscaCEP for the city code, whose rule, RegraCidade, is given the city and UF
// fields.
void TfrmDetalheFornecedor::acBuscaCidade() {
    edCodCidade->setFocus();
    if (!TemRegistro() || !EmEdicao()) return;
    Variant cidade;
    if (PesquisaCidade(this, cidade)) DefineCampo("id_cidade", cidade);
}

}  // namespace vantre

/*
 * Turns a database failure into the one Portuguese sentence the operator reads. Refused statements
 * are sorted by SQLSTATE, with exact codes tested before the two-character class they belong to.
 * Connection failures carry no such code here and are sorted by fragments of libpq's text. In
 * both, the first test that matches decides, so moving a test can change the text shown. The
 * functions keep no state and only build strings; the text for a failed reconnection is built on
 * the one for a failed connection.
 */
#include "shell/db/MensagemBanco.h"

namespace vantre {
namespace {

// The first name between double quotes in the server's text ("relation \"vendas\" does not
// exist" gives vendas); empty when there is none.
std::string NomeCitado(const std::string& mensagem) {
    // For relation "vendas" does not exist, the quotes are found at 9 and 16, and the 6 characters
    // from position 10 are returned.
    const size_t a = mensagem.find('"');
    if (a == std::string::npos) return {};
    const size_t b = mensagem.find('"', a + 1);
    // Accepts names of up to 63 bytes, PostgreSQL's usual limit for an identifier; a longer quoted
    // text counts as no name.
    if (b == std::string::npos || b - a > 64) return {};
    return mensagem.substr(a + 1, b - a - 1);
}

// Takes a whole separate sentence for the case without a name, so the operator never sees an empty
// pair of quotes.
std::string ComNome(const char* antes, const std::string& nome, const char* depois, const char* semNome) {
    return nome.empty() ? std::string(semNome) : antes + nome + depois;
}

// The comparison is exact, upper and lower case included, so each fragment must be spelled as the
// library or server writes it.
bool Contem(const std::string& texto, const char* trecho) { return texto.find(trecho) != std::string::npos; }

// Starts with a space because it follows a finished sentence. MensagemServidorSemResposta looks
// for this same text to remove it, so it must be appended unchanged.
constexpr const char* kDetalhes = " Os detalhes foram gravados no log de erros SQL.";

}  // namespace

std::string MensagemErroServidor(const std::string& sqlState, const std::string& mensagem, const NomesErroServidor& nomes) {
    const std::string& s = sqlState;
    // An empty state is accepted: substr(0, 2) then gives an empty class, which matches none of
    // the tests until the one for an empty state near the end.
    const std::string classe = s.substr(0, 2);
    // Two sessions at the same moment: running the operation again may succeed.
    if (s == "55P03") return "Os dados estão em uso por outra estação neste momento. Tente novamente em instantes.";
    // The victim of a deadlock and a serialisation failure share a text because the remedy is the
    // same: the whole transaction has to run again.
    if (s == "40P01" || s == "40001")
        return "Outra estação alterou os mesmos dados ao mesmo tempo e a operação foi desfeita. Tente novamente.";
    // Our own database functions and triggers speak Portuguese (their own refusals: class VT).
    if (s == "P0001" || classe == "VT") return mensagem;
    // Fits between the last word and the full stop: a constraint fk_item gives (regra "fk_item")
    // after a space, and no name gives nothing, so the sentence still closes properly.
    const std::string restricao = nomes.Restricao.empty() ? "" : " (regra \"" + nomes.Restricao + "\")";
    // Does not use restricao, since the name goes inside parentheses that the sentence already
    // opens.
    if (s == "23505")
        return nomes.Restricao.empty() ? "Já existe um registro com estes dados (valor repetido)."
                                       : "Já existe um registro com estes dados (valor repetido na regra \"" +
                                             nomes.Restricao + "\").";
    if (s == "23503")
        return "O registro está ligado a outros dados do sistema e não pode ser excluído ou alterado" + restricao + ".";
    // The table is named only together with the column. Coluna "nome" and Tabela "venda" give: O
    // campo obrigatório "nome" da tabela "venda" não foi preenchido.
    if (s == "23502")
        return nomes.Coluna.empty() ? "Um campo obrigatório não foi preenchido."
                                    : "O campo obrigatório \"" + nomes.Coluna + "\"" +
                                          (nomes.Tabela.empty() ? "" : " da tabela \"" + nomes.Tabela + "\"") +
                                          " não foi preenchido.";
    if (s == "23514") return "Um valor informado não é permitido para este campo" + restricao + ".";
    // Takes what is left of class 23, such as an exclusion constraint (23P01); placed earlier it
    // would hide the more precise texts above.
    if (classe == "23") return "Os dados informados ferem uma regra do banco de dados" + restricao + ".";
    if (s == "22001") return "Um texto informado é maior do que o campo permite.";
    if (s == "22003") return "Um número informado é grande demais para o campo.";
    if (s == "22012") return "Houve uma divisão por zero no cálculo.";
    if (s == "22007" || s == "22008") return "Uma data ou hora informada não é válida.";
    // Takes the rest of class 22, for instance 22P02, a text that cannot be read as the column's
    // type.
    if (classe == "22") return "Um valor informado não é válido para o banco de dados.";
    if (s == "25006") return "Uma consulta somente de leitura tentou alterar dados.";
    if (s == "57014") return "A consulta demorou demais e foi interrompida.";
    if (s == "42501") return "O usuário do banco de dados não tem permissão para esta operação.";
    if (s == "42P01")
        return ComNome("A tabela \"", NomeCitado(mensagem), "\" não existe no banco de dados.",
                       "Uma tabela citada no comando não existe no banco de dados.");
    // The server names the column first, so in column "x" of relation "y" the name found is x. A
    // qualified column such as v.x comes without quotes and gets the general sentence.
    if (s == "42703")
        return ComNome("A coluna \"", NomeCitado(mensagem), "\" não existe.", "Uma coluna citada no comando não existe.");
    if (s == "42883")
        return "Uma função citada no comando não existe ou não aceita estes valores.";
    if (s == "42601") return "O comando SQL tem um erro de sintaxe.";
    // Must follow the tests for 42501 and the missing names, which are in class 42 too; otherwise
    // a refused permission would read as an invalid command.
    if (classe == "42") return "O comando SQL não é válido para o banco de dados.";
    if (classe == "53") return "O servidor do banco de dados está sem recursos (memória, disco ou conexões).";
    // Tested code by code because class 57 also holds 57014, the interrupted query, which has its
    // own text above.
    if (s == "57P01" || s == "57P02" || s == "57P03") return "O servidor do banco de dados está sendo desligado ou reiniciado.";
    if (classe == "08") return "A conexão com o banco de dados foi perdida.";
    if (classe == "28") return "O usuário ou a senha do banco de dados não foram aceitos.";
    if (s == "3D000") return "O banco de dados informado não existe no servidor.";
    // No SQLSTATE means the server sent no error report, which is taken as a lost connection.
    // Without this test the last line would show an empty code in its parentheses.
    if (s.empty()) return "A conexão com o banco de dados foi perdida." + std::string(kDetalhes);
    return "O banco de dados recusou a operação (código " + s + ")." + kDetalhes;
}

// Searches for fragments anywhere in the text, because libpq puts the host, port and other details
// around them.
std::string MensagemErroConexao(const std::string& m) {
    // libpq's texts of its own failures, and the server's texts it passes on (English: the
    // clusters run with the C locale; another language falls to the general text).
    if (Contem(m, "password authentication failed") || Contem(m, "no password supplied") ||
        Contem(m, "authentication failed"))
        return "O usuário ou a senha do banco de dados não foram aceitos pelo servidor.";
    // "does not exist" alone would not tell a missing role from a missing database, so it is
    // paired with the word and opening quote before the name, here and in the next test.
    if (Contem(m, "no pg_hba.conf entry") || (Contem(m, "role \"") && Contem(m, "does not exist")))
        return "O servidor do banco de dados não aceita este usuário nesta estação.";
    if (Contem(m, "database \"") && Contem(m, "does not exist")) return "O banco de dados informado não existe no servidor.";
    // The second fragment comes from a local connection whose socket file is absent, which means
    // no server is listening there.
    if (Contem(m, "Connection refused") || Contem(m, "No such file or directory"))
        return "O servidor do banco de dados não está recebendo conexões (serviço parado ou porta errada).";
    if (Contem(m, "could not translate host name") || Contem(m, "Name or service not known"))
        return "O nome do servidor do banco de dados não foi encontrado na rede.";
    if (Contem(m, "timeout expired") || Contem(m, "timed out") || Contem(m, "No route to host") ||
        Contem(m, "Network is unreachable"))
        return "O servidor do banco de dados não respondeu a tempo (verifique a rede).";
    if (Contem(m, "starting up") || Contem(m, "shutting down") || Contem(m, "in recovery"))
        return "O servidor do banco de dados está sendo iniciado ou desligado. Tente novamente em instantes.";
    // "too many" is kept short so that it matches both the server's general limit and a limit set
    // for one role or database.
    if (Contem(m, "too many") || Contem(m, "remaining connection slots"))
        return "O servidor do banco de dados atingiu o limite de conexões.";
    if (Contem(m, "server closed the connection") || Contem(m, "terminating connection") ||
        Contem(m, "connection to server was lost") || Contem(m, "no connection to the server"))
        return "A conexão com o banco de dados foi perdida.";
    // Only this general text points to the log, as the others already tell the operator what kind
    // of failure it was.
    return "Não foi possível conectar ao banco de dados." + std::string(kDetalhes);
}

// The two texts differ because the server rolls back an open transaction when its session ends,
// while a statement on its own may have been committed before the reply was lost. Repeating the
// second kind unchecked could store it twice.
std::string MensagemConexaoPerdida(bool emTransacao) {
    if (emTransacao)
        return "A conexão com o banco de dados foi perdida no meio da operação: o servidor desfez o que ela já tinha "
               "feito e nada dela foi gravado. Faça a operação de novo; a conexão é refeita na próxima ação, assim "
               "que o servidor responder.";
    return "A conexão com o banco de dados foi perdida durante a operação. Confira se ela foi gravada antes de "
           "repeti-la; a conexão é refeita na próxima ação, assim que o servidor responder.";
}

std::string MensagemServidorSemResposta(const std::string& mensagemLibpq) {
    std::string tipo = MensagemErroConexao(mensagemLibpq);
    // Drops the pointer to the log, which would otherwise stand in the middle of the message.
    // Cutting through to the end is enough because that sentence is always the last one.
    if (const size_t d = tipo.find(kDetalhes); d != std::string::npos) tipo.erase(d);
    return "O sistema tentou refazer a conexão com o banco de dados e não conseguiu.\n" + tipo +
           "\nVerifique se o servidor está ligado e se a rede desta estação funciona, e tente de novo: a conexão é "
           "refeita na próxima ação, assim que o servidor responder.";
}

}  // namespace vantre

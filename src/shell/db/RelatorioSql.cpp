/*
 * Turns SQL datasets and open TDataSets into the text records a report walks. For SQL,
 * AbreDataSetsRelatorio takes each dataset's values from ValoresDataSet and passes them to
 * AbreDataSetRelatorio, which checks the text by its words, runs it in a rolled-back transaction
 * and copies row after row into a TMemRecordSource. One LimiteRelatorio is handed from dataset to
 * dataset, so what the first reads is no longer there for the next. For an open TDataSet,
 * LinhasRelatorio turns the rows into texts, which FonteRelatorio gives out whole and
 * TFonteDetalheRelatorio filters by the master's current key.
 */
#include "shell/db/RelatorioSql.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cmath>
#include <cctype>

#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "shell/db/Transacao.h"

namespace vantre {

namespace {

// The words of a statement outside comments, constants and quoted names, lower-cased, with the
// depth of parentheses they stand at; ";" comes as a word of its own.
struct Palavra {
    std::string texto;
    int profundidade;
};

// Bytes from 0x80 up count as letters, so an accented UTF-8 name stays one word. The casts matter:
// std::isalpha is undefined for a negative char.
bool Letra(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || (static_cast<unsigned char>(c) >= 0x80); }
bool LetraOuDigito(char c) { return Letra(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$'; }

// False (with the reason) when a comment, a constant or a quoted name does not end.
bool Palavras(const std::string& sql, std::vector<Palavra>& palavras, std::string& motivo) {
    const size_t n = sql.size();
    int profundidade = 0;
    for (size_t i = 0; i < n;) {
        const char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            int nivel = 0;
            do {
                if (i + 1 < n && sql[i] == '/' && sql[i + 1] == '*') ++nivel, i += 2;
                else if (i + 1 < n && sql[i] == '*' && sql[i + 1] == '/') --nivel, i += 2;
                else ++i;
            } while (nivel > 0 && i < n);
            if (nivel > 0) return motivo = "há um comentário sem fim", false;
        } else if (c == '\'' || ((c == 'e' || c == 'E') && i + 1 < n && sql[i + 1] == '\'')) {
            // In an e'...' constant a backslash takes the next character with it, so e'a\'b' ends
            // at its last quote; in a plain constant it is an ordinary character. A backslash at
            // the very end carries `i` past `n`, which leaves `fim` false and refuses the text.
            const bool barra = c != '\'';
            i += barra ? 2 : 1;
            bool fim = false;
            while (i < n && !fim) {
                if (barra && sql[i] == '\\') i += 2;
                else if (sql[i] == '\'' && i + 1 < n && sql[i + 1] == '\'') i += 2;
                else if (sql[i] == '\'') fim = true, ++i;
                else ++i;
            }
            if (!fim) return motivo = "há um texto entre aspas sem fim", false;
        } else if (c == '"') {
            ++i;
            bool fim = false;
            while (i < n && !fim) {
                if (sql[i] == '"' && i + 1 < n && sql[i + 1] == '"') i += 2;
                else if (sql[i] == '"') fim = true, ++i;
                else ++i;
            }
            if (!fim) return motivo = "há um nome entre aspas sem fim", false;
        } else if (c == '$' && i + 1 < n && !std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
            // $marca$ ... $marca$ (the mark may be empty).
            size_t j = i + 1;
            while (j < n && sql[j] != '$' && LetraOuDigito(sql[j])) ++j;
            // A "$" that opens no mark is skipped alone, and what follows it is read as usual.
            if (j >= n || sql[j] != '$') {
                ++i;
                continue;
            }
            const std::string marca = sql.substr(i, j - i + 1);
            // Only the identical mark closes the text: "$a$ x $b$ y $a$" runs to its last mark.
            // The search starts after the opening mark, which would otherwise match itself.
            const size_t fim = sql.find(marca, j + 1);
            if (fim == std::string::npos) return motivo = "há um texto entre cifrões sem fim", false;
            i = fim + marca.size();
        } else if (Letra(c)) {
            size_t j = i;
            while (j < n && LetraOuDigito(sql[j])) ++j;
            // The longest run of letters and digits is one word, so a column named updated_at
            // never compares equal to "update".
            palavras.push_back({LowerCase(sql.substr(i, j - i)), profundidade});
            i = j;
        } else {
            if (c == '(') ++profundidade;
            if (c == ')') --profundidade;
            if (c == ';') palavras.push_back({";", profundidade});
            ++i;
        }
    }
    return true;
}

}  // namespace

bool ConsultaSomenteLeitura(const std::string& sql, std::string& motivo) {
    motivo.clear();
    std::vector<Palavra> p;
    if (!Palavras(sql, p, motivo)) return false;
    while (!p.empty() && p.back().texto == ";") p.pop_back();
    if (p.empty()) return motivo = "o comando está vazio", false;
    if (p.front().texto != "select" && p.front().texto != "with")
        return motivo = "o comando deve ser uma consulta (select)", false;
    for (size_t i = 0; i < p.size(); ++i) {
        const std::string& w = p[i].texto;
        if (w == ";") return motivo = "o comando deve ter uma única instrução", false;
        // Looked for at every position, not just the first, because a WITH part can hold a
        // statement that writes: "with x as (delete from t returning *) select * from x" begins
        // well and is refused at "delete".
        if (w == "insert" || w == "update" || w == "delete" || w == "merge" || w == "truncate")
            return motivo = "a consulta não pode alterar dados (" + w + ")", false;
        if (w == "into") return motivo = "a consulta não pode criar tabelas (select ... into)", false;
        // "for" alone is not enough to refuse, since substring(nome for 3) is an ordinary
        // expression; the next word decides. FOR UPDATE needs no entry here, as the word "update"
        // is refused above.
        if (w == "for" && i + 1 < p.size() &&
            (p[i + 1].texto == "share" || p[i + 1].texto == "key" || p[i + 1].texto == "no"))
            return motivo = "a consulta não pode bloquear linhas (for update, for share)", false;
    }
    return true;
}

LimiteRelatorio LimiteRelatorioConfigurado() {
    const std::string arquivo = ArquivoConfiguracao();
    const int linhas = LerInteiroXML(kChaveLimiteLinhasRelatorio, arquivo, kLimiteLinhasRelatorio);
    const int mb = LerInteiroXML(kChaveLimiteMBRelatorio, arquivo, kLimiteMBRelatorio);
    // Widened to 64 bits before the shift, because 2048 MB or more would not fit an int. The
    // default of 256 MB gives 268435456 bytes.
    return {linhas > 0 ? linhas : kLimiteLinhasRelatorio, int64_t(mb > 0 ? mb : kLimiteMBRelatorio) << 20};
}

std::unique_ptr<TMemRecordSource> AbreDataSetRelatorio(TConexao& conexao, const std::string& sql,
                                                       const std::vector<ValorSql>& valores, int tempoLimite,
                                                       LimiteRelatorio* restante) {
    if (std::string motivo; !ConsultaSomenteLeitura(sql, motivo))
        throw EDatabaseError("O comando de um relatório deve ser uma única consulta (select): " + motivo + ".");
    if (conexao.NivelTransacao() != 0)
        throw EDatabaseError("Os dados de um relatório não podem ser lidos dentro de uma transação aberta");
    LimiteRelatorio proprio{};
    if (!restante) {
        proprio = LimiteRelatorioConfigurado();
        restante = &proprio;
    }
    // Read apart from `restante`, which shrinks as rows arrive: the message about an exceeded
    // limit must give the configured figure, not what was left of it.
    const LimiteRelatorio configurado = LimiteRelatorioConfigurado();
    TTransacao t(conexao);  // never committed: ends with ROLLBACK
    conexao.Executa("SET TRANSACTION READ ONLY");
    // In milliseconds: 60 seconds go as 60000. The minimum of 1 second matters because PostgreSQL
    // takes a statement_timeout of 0 as no time-out at all. SET LOCAL ends with the transaction,
    // so the connection's own setting returns afterwards.
    conexao.Executa("SET LOCAL statement_timeout = " + std::to_string(std::max(1, tempoLimite) * 1000));
    // A query has run: from here on the transaction can no longer be made writable.
    conexao.Executa("SELECT 1");
    std::unique_ptr<TMemRecordSource> fonte;
    std::string excedeu;
    // Receives results as they arrive; returning false asks for no more. The column names are
    // taken from the first result, and later ones add rows to the same source.
    conexao.ExecutaPorLinha(sql, valores, [&](const pg_result* r) {
        const int campos = PQnfields(r);
        if (!fonte) {
            std::vector<std::string> colunas;
            colunas.reserve(size_t(campos));
            for (int c = 0; c < campos; ++c) colunas.emplace_back(PQfname(r, c));
            fonte = std::make_unique<TMemRecordSource>(std::move(colunas));
        }
        for (int l = 0; l < PQntuples(r); ++l) {
            int64_t bytes = 0;
            for (int c = 0; c < campos; ++c) bytes += PQgetlength(r, l, c);
            // Both limits are tested before the row is copied or charged. With 2 rows left, two
            // are kept and the third sets `excedeu`; a row whose bytes equal exactly what remains
            // still fits.
            if (restante->Linhas < 1) {
                excedeu = FormatFloat("#,##0", double(configurado.Linhas)) + " linhas";
                return false;
            }
            if (bytes > restante->Bytes) {
                excedeu = FormatFloat("#,##0", double(configurado.Bytes >> 20)) + " MB de dados";
                return false;
            }
            --restante->Linhas;
            restante->Bytes -= bytes;
            std::vector<std::string> linha;
            linha.reserve(size_t(campos));
            for (int c = 0; c < campos; ++c) linha.emplace_back(PQgetvalue(r, l, c), size_t(PQgetlength(r, l, c)));
            fonte->AddRow(std::move(linha));  // NULL: ""
        }
        return true;
    });
    // The callback only notes the reason; the exception is raised here, once ExecutaPorLinha has
    // returned. Leaving by it also ends `t` with its ROLLBACK, and the rows already read are
    // discarded.
    if (!excedeu.empty())
        throw EDatabaseError("O relatório excedeu o limite de " + excedeu +
                             ". Filtre os dados do relatório ou aumente o limite nas configurações desta estação.");
    if (!fonte) throw EDatabaseError("O comando de um relatório deve ser uma consulta (select)");
    return fonte;
}

std::vector<ValorSql> ValoresDataSet(const TReport& report, const TReportDataSet& dataset) {
    std::vector<ValorSql> valores;
    for (const std::string& nome : dataset.Parameters) {
        std::string valor, tipo = "string";
        // A parameter hides a variable of the same name. A variable has no type and stays
        // "string", so a date held in one is sent just as written.
        if (const TReportParameter* p = report.FindParameter(nome)) {
            valor = p->Value;
            tipo = p->Type;
        } else if (auto v = report.Variables.find(nome); v != report.Variables.end()) {
            valor = v->second;
        } else {
            throw EReportError("O parâmetro \"" + nome + "\" do conjunto de dados \"" + dataset.Name +
                               "\" não existe no relatório");
        }
        if (valor.empty()) {
            valores.emplace_back(std::nullopt);
            continue;
        }
        // Only the length and the two slashes are checked: "25/12/2023" becomes "2023-12-25", and
        // a text of another shape goes unchanged for the server to judge.
        if (tipo == "date" && valor.size() == 10 && valor[2] == '/' && valor[5] == '/')
            valor = valor.substr(6, 4) + "-" + valor.substr(3, 2) + "-" + valor.substr(0, 2);
        valores.emplace_back(std::move(valor));
    }
    return valores;
}

void AbreDataSetsRelatorio(TConexao& conexao, TReport& report, std::vector<std::unique_ptr<TMemRecordSource>>& fontes) {
    // Rolling back does not release session-level advisory locks, so they are released explicitly
    // when the function ends, also by an exception. Errors are swallowed because one leaving a
    // destructor would end the program.
    struct Libera {
        TConexao& c;
        ~Libera() {
            try {
                if (c.Connected() && c.NivelTransacao() == 0) c.Executa("select pg_advisory_unlock_all()");
            } catch (...) {
            }
        }
    } libera{conexao};
    LimiteRelatorio restante = LimiteRelatorioConfigurado();
    for (const TReportDataSet& ds : report.DataSets) {
        fontes.push_back(AbreDataSetRelatorio(conexao, ds.SQL, ValoresDataSet(report, ds), kTempoLimiteRelatorio,
                                              &restante));
        // The report gets a plain pointer, so `fontes` must outlive its use of the source. Growing
        // the vector moves the unique_ptrs but not the sources they point to.
        report.BindSource(ds.Name, fontes.back().get());
    }
}

std::string TextoCampoRelatorio(const TFieldRef& f) {
    if (f.IsNull()) return {};
    if (f.Def().Type == TFieldType::DateTime || f.Value().GetKind() == Variant::Kind::DateTime) {
        const TDateTime d = f.AsDateTime();
        // The fraction of a TDateTime is the time of day: 45000.5 is shown with "12:00", 45000.0
        // as a date alone. A timestamp at exactly midnight therefore also loses its time.
        return FormatDateTime(d.Value == std::floor(d.Value) ? "dd/mm/yyyy" : "dd/mm/yyyy hh:nn", d);
    }
    return f.AsString();
}

std::vector<std::string> ColunasRelatorio(const TDataSet& ds) {
    std::vector<std::string> nomes;
    for (int i = 0; i < ds.FieldCount(); ++i) nomes.push_back(ds.FieldDef(i).Name);
    return nomes;
}

std::vector<std::vector<std::string>> LinhasRelatorio(TDataSet& ds) {
    std::vector<std::vector<std::string>> linhas;
    // Walking the rows moves the dataset's own cursor, so the position is noted here and put back
    // after the loop.
    const int atual = ds.RecNo();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        std::vector<std::string> l;
        for (int i = 0; i < ds.FieldCount(); ++i) l.push_back(TextoCampoRelatorio(ds.Field(i)));
        linhas.push_back(std::move(l));
    }
    ds.SetRecNo(atual);
    return linhas;
}

std::unique_ptr<TMemRecordSource> FonteRelatorio(TDataSet& ds) {
    auto fonte = std::make_unique<TMemRecordSource>(ColunasRelatorio(ds));
    for (auto& l : LinhasRelatorio(ds)) fonte->AddRow(std::move(l));
    return fonte;
}

// Columns are copied in field order, so the index of `campo` in the dataset is also its position
// in each row of `linhas_`. No row is selected yet: First() must run before reading.
TFonteDetalheRelatorio::TFonteDetalheRelatorio(TDataSet& ds, const TRecordSource& mestre, std::string campo_mestre,
                                               const std::string& campo)
    : colunas_(ColunasRelatorio(ds)), linhas_(LinhasRelatorio(ds)), mestre_(mestre),
      campo_mestre_(std::move(campo_mestre)), chave_(ds.FieldByName(campo).Index()) {}

// Call it again whenever the master moves, since it starts over from the first copied row and
// looks for the new key.
void TFonteDetalheRelatorio::First() {
    pos_ = 0;
    Pula();
}

void TFonteDetalheRelatorio::Next() {
    if (pos_ < linhas_.size()) ++pos_;
    Pula();
}

bool TFonteDetalheRelatorio::FieldText(const std::string& nome, std::string& texto) const {
    if (Eof()) return false;
    for (size_t i = 0; i < colunas_.size(); ++i)
        if (SameText(colunas_[i], nome)) {
            texto = linhas_[pos_][i];
            return true;
        }
    return false;
}

// Leaves `pos_` where it is if that row already matches, otherwise moves to the next match or to
// the end. Keys compare as exact report texts. Rows need not be sorted, because the scan goes on
// past those of other masters.
void TFonteDetalheRelatorio::Pula() {
    std::string chave;
    mestre_.FieldText(campo_mestre_, chave);
    while (pos_ < linhas_.size() && linhas_[pos_][size_t(chave_)] != chave) ++pos_;
}

}  // namespace vantre

/*
 * Tracks each NFC-e number as a row of nfce_numeracao, found by company, series and number, whose
 * situacao tells how far its document got. A number is reserved for a sale, marked "enviando" with
 * its key and XML before the send, and then given the situation of the answer. The table decides
 * who may use a number; dfe.ini only remembers the workstation's last reservation and is checked
 * against the table before use. Rows are locked while a reservation or a send changes them, so two
 * windows or workstations cannot take the same number.
 */
#include "fiscal/emission/NumeracaoNFCe.h"

#include "base/Exception.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "base/Workstation.h"
#include "fiscal/model/DFeUtil.h"
#include "shell/db/Conexao.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"

namespace vantre {

namespace {

constexpr int kMaximoSaltos = 10000;  // numbers skipped at most in one reservation

// The aliases must match the names LeLinha reads. The coalesce calls turn nulls into 0 or empty
// text, so in a row read this way id_venda 0 means that no sale holds the number.
const char* const kColunas =
    "id_empresa, serie, numero, cnumero, coalesce(id_venda, 0) as id_venda, estacao, coalesce(chave, '') as chave,"
    " coalesce(xml, '') as xml, coalesce(cstat, 0) as cstat, coalesce(motivo, '') as motivo, situacao";

LinhaNumeracaoNFCe LeLinha(TQuery& q) {
    LinhaNumeracaoNFCe l;
    l.id_empresa = q.FieldByName("id_empresa").AsInteger();
    l.serie = q.FieldByName("serie").AsInteger();
    l.numero = q.FieldByName("numero").AsInteger();
    l.cnumero = q.FieldByName("cnumero").AsInteger();
    l.id_venda = q.FieldByName("id_venda").AsInteger();
    l.estacao = q.FieldByName("estacao").AsString();
    l.chave = q.FieldByName("chave").AsString();
    l.xml = q.FieldByName("xml").AsString();
    l.cstat = q.FieldByName("cstat").AsInteger();
    l.motivo = q.FieldByName("motivo").AsString();
    l.situacao = q.FieldByName("situacao").AsString();
    return l;
}

// Returns false and leaves `linha` as it was when nothing matches. When the SQL ends in "for
// update" the row lock lasts only as long as the transaction, so such callers open a TTransacao
// first.
bool PrimeiraLinha(const std::string& sql, const VariantArray& parametros, LinhaNumeracaoNFCe& linha) {
    auto q = CriaQuery();
    AbreSQL(*q, sql, parametros);
    if (q->Eof()) return false;
    linha = LeLinha(*q);
    return true;
}

NumeroNFCe Numero(const LinhaNumeracaoNFCe& l) { return {l.numero, l.cnumero, l.serie}; }

// Takes a row locked by the reservation, still reserved for no sale or for this one, for the sale
// and this workstation.
void Assume(const LinhaNumeracaoNFCe& l, int id_venda, const std::string& estacao) {
    // The where clause repeats the conditions of the reservation, so a row that no longer meets
    // them updates zero rows and raises instead of being taken from another sale.
    if (ExecutaSQLParametros("update nfce_numeracao set id_venda=:venda, estacao=:estacao, atualizado=localtimestamp"
                             " where id_empresa=:emp and serie=:serie and numero=:numero and situacao='reservado'"
                             " and (id_venda is null or id_venda=:venda2)",
                             {id_venda, estacao, l.id_empresa, l.serie, l.numero, id_venda}) == 0)
        throw Exception(Format("O número %d da NFC-e (série %d) já foi usado por outra venda. Confirme novamente.",
                               {l.numero, l.serie}));
}

}  // namespace

// Computer and folder together identify a workstation: two program folders on one computer are two
// stations, each with its own dfe.ini. If the folder moves, reservations made under the old path
// no longer match.
std::string EstacaoNFCe() { return NomeComputador() + ":" + ProgramFolder::Path(); }

std::string ArquivoReservaNFCe() { return ProgramFolder::File("dfe.ini"); }

// A missing file or key reads as 0, and numero 0 stands for no reservation.
NumeroNFCe LerReservaNFCe() {
    TMemIniFile ini(ArquivoReservaNFCe());
    return {ini.ReadInteger("NFCE", "Numero", 0), ini.ReadInteger("NFCE", "CNumero", 0),
            ini.ReadInteger("NFCE", "Serie", 0)};
}

void GravarReservaNFCe(const NumeroNFCe& n) {
    TMemIniFile ini(ArquivoReservaNFCe());
    ini.WriteInteger("NFCE", "Numero", n.numero);
    ini.WriteInteger("NFCE", "CNumero", n.cnumero);
    ini.WriteInteger("NFCE", "Serie", n.serie);
    ini.UpdateFile();
}

// Writes zeros rather than deleting the file; the next reservation then sees numero 0 and does not
// look the file's number up.
void LimparReservaNFCe() { GravarReservaNFCe({}); }

// Tries four sources in order: the number the sale already holds, the one in dfe.ini, the lowest
// free one this workstation holds in the company's current series, and finally a new one from the
// company's counter. Reusing released numbers before advancing the counter keeps gaps out of the
// sequence.
NumeroNFCe ReservarNumeroNFCe(int id_empresa, int id_venda) {
    const std::string estacao = EstacaoNFCe();
    NumeroNFCe n;
    {
        TTransacao t;
        int serie = 0;
        // The company's row serialises every reservation of its numbers.
        if (!BuscaValorInteiro(serie, "select coalesce(serie_nfce, 0) from empresas where emp_001=:emp for update",
                               {id_empresa}, "", false))
            throw Exception(Format("Empresa %d não encontrada.", {id_empresa}));
        LinhaNumeracaoNFCe l;
        const std::string sql = std::string("select ") + kColunas + " from nfce_numeracao ";
        if (PrimeiraLinha(sql + "where id_empresa=:emp and id_venda=:venda and situacao not in ('denegado', 'inutilizado')"
                                " for update",
                          {id_empresa, id_venda}, l)) {
            // Past "reservado" the number belongs to a document, so a second one would give the
            // sale two. Rows "denegado" or "inutilizado" were left out of the query, so a sale
            // with only those goes on to get a fresh number.
            if (l.situacao != "reservado")
                throw Exception(Format("A venda %d já possui a NFC-e número %d (série %d) e não recebe outro número.",
                                       {id_venda, l.numero, l.serie}));
            Assume(l, id_venda, estacao);
            n = Numero(l);
        } else {
            // Only a number no sale holds: another window of this workstation may be issuing the one
            // it reserved (dfe.ini is the workstation's, not the window's).
            const NumeroNFCe arquivo = LerReservaNFCe();
            // The search uses the series in the file, not the company's current one, so a number
            // reserved before a change of series can still be used. The row must still be free in
            // the table, so an outdated file is simply passed over.
            const bool doArquivo =
                arquivo.numero != 0 &&
                PrimeiraLinha(sql + "where id_empresa=:emp and serie=:serie and numero=:numero and estacao=:estacao"
                                    " and situacao='reservado' and id_venda is null for update",
                              {id_empresa, arquivo.serie, arquivo.numero, estacao}, l);
            if (doArquivo ||
                PrimeiraLinha(sql + "where id_empresa=:emp and serie=:serie and estacao=:estacao and situacao='reservado'"
                                    " and id_venda is null order by numero limit 1 for update",
                              {id_empresa, serie, estacao}, l)) {
                Assume(l, id_venda, estacao);
                n = Numero(l);
            } else {
                n.serie = serie;
                // The counter may lag behind numbers already in the table. With numero_nfce at 41
                // and a row for 42 present, the first pass gets 42, the insert conflicts and
                // returns 0, and the second pass takes 43. The limit ends the search with an error
                // before Commit is reached.
                for (int i = 0;; ++i) {
                    if (i == kMaximoSaltos)
                        throw Exception("Não foi possível reservar um número de NFC-e: todos os números seguintes já"
                                        " foram usados.");
                    BuscaValorInteiro(n.numero,
                                      "update empresas set numero_nfce=coalesce(numero_nfce, 0) + 1 where emp_001=:emp"
                                      " returning numero_nfce",
                                      {id_empresa}, "", false);
                    n.cnumero = GerarCodigoDFe(n.numero, 8);
                    if (ExecutaSQLParametros("insert into nfce_numeracao (id_empresa, serie, numero, cnumero, id_venda,"
                                             " estacao) values (:emp, :serie, :numero, :cnumero, :venda, :estacao)"
                                             " on conflict do nothing",
                                             {id_empresa, n.serie, n.numero, n.cnumero, id_venda, estacao}) == 1)
                        break;
                }
            }
        }
        t.Commit();
    }
    // Written only after the commit, so dfe.ini does not name a number whose reservation failed.
    // If the run stops between the two, the row already carries the sale, and the next reservation
    // for that sale finds it without the file.
    GravarReservaNFCe(n);
    return n;
}

// Detaches the sale but keeps the row and its workstation, so a later reservation here can pick
// the number up again. A row past "reservado" is not matched: once a send was recorded, the number
// stays with its sale.
void LiberarReservaNFCe(int id_empresa, int id_venda) {
    ExecutaSQLParametros("update nfce_numeracao set id_venda=null, atualizado=localtimestamp where id_empresa=:emp"
                         " and id_venda=:venda and estacao=:estacao and situacao='reservado'",
                         {id_empresa, id_venda, EstacaoNFCe()});
}

// Returns the situation the row had before, which the caller needs to put it back if the send
// comes to nothing. A row that was "contingencia" returns "contingencia"; one already "enviando"
// returns "reservado", since going back to "enviando" would leave it pending.
std::string GravarEnvioNFCe(int id_empresa, const NumeroNFCe& n, int id_venda, const std::string& chave,
                            const std::string& xml) {
    const std::string estacao = EstacaoNFCe();
    TTransacao t;
    LinhaNumeracaoNFCe l;
    const bool existe = PrimeiraLinha(std::string("select ") + kColunas +
                                          " from nfce_numeracao where id_empresa=:emp and serie=:serie and numero=:numero"
                                          " for update",
                                      {id_empresa, n.serie, n.numero}, l);
    if (!existe) {
        ExecutaSQLParametros("insert into nfce_numeracao (id_empresa, serie, numero, cnumero, id_venda, estacao, chave,"
                             " xml, situacao) values (:emp, :serie, :numero, :cnumero, :venda, :estacao, :chave, :xml,"
                             " 'enviando')",
                             {id_empresa, n.serie, n.numero, n.cnumero, id_venda, estacao, chave, xml});
        // The row did not exist, so the value returned below is that of a number just reserved.
        l.situacao = "reservado";
    } else {
        // A first send needs a reservation by this workstation for this very sale. A document
        // already stored may be sent again from any workstation, but only for the sale that holds
        // it.
        const bool primeiro = l.situacao == "reservado" && l.estacao == estacao;
        const bool guardado = l.id_venda == id_venda && (l.situacao == "naoautorizado" || l.situacao == "contingencia" ||
                                                         l.situacao == "semretorno" || l.situacao == "enviando");
        if (!(primeiro && l.id_venda == id_venda) && !guardado)
            throw Exception(Format("O número %d da NFC-e (série %d) não está reservado para a venda %d nesta estação."
                                   " A NFC-e não foi enviada.",
                                   {n.numero, n.serie, id_venda}));
        // The row moves to the workstation that sends, so EnviosPendentesNFCe finds it there if
        // the run is cut before the answer.
        ExecutaSQLParametros("update nfce_numeracao set id_venda=:venda, estacao=:estacao, chave=:chave, xml=:xml,"
                             " situacao='enviando', atualizado=localtimestamp where id_empresa=:emp and serie=:serie"
                             " and numero=:numero",
                             {id_venda, estacao, chave, xml, id_empresa, n.serie, n.numero});
    }
    t.Commit();
    return l.situacao == "enviando" ? std::string("reservado") : l.situacao;
}

// Opens no transaction of its own: it runs on the caller's connection, so the ledger row is
// committed or undone together with whatever else the caller writes there.
void RegistrarSituacaoNFCe(TConexao& conexao, int id_empresa, const NumeroNFCe& n, int id_venda,
                           const std::string& situacao, int cstat, const std::string& motivo,
                           const std::string& chave, const std::string& xml) {
    // An empty key or XML becomes null, and the coalesce in the update then keeps the stored one.
    // An answer that brings no XML therefore does not erase the signed document saved before the
    // send.
    const Variant ch = chave.empty() ? Variant(Null) : Variant(chave);
    const Variant x = xml.empty() ? Variant(Null) : Variant(xml);
    if (ExecutaSQLParametros("update nfce_numeracao set id_venda=:venda, situacao=:situacao, cstat=:cstat,"
                             " motivo=:motivo, chave=coalesce(:chave, chave), xml=coalesce(:xml, xml),"
                             " atualizado=localtimestamp where id_empresa=:emp and serie=:serie and numero=:numero",
                             {id_venda, situacao, cstat, motivo.substr(0, 500), ch, x, id_empresa, n.serie, n.numero},
                             conexao) == 0)
        ExecutaSQLParametros("insert into nfce_numeracao (id_empresa, serie, numero, cnumero, id_venda, estacao, chave,"
                             " xml, cstat, motivo, situacao) values (:emp, :serie, :numero, :cnumero, :venda, :estacao,"
                             " :chave, :xml, :cstat, :motivo, :situacao)",
                             {id_empresa, n.serie, n.numero, n.cnumero, id_venda, EstacaoNFCe(), ch, x, cstat,
                              motivo.substr(0, 500), situacao},
                             conexao);
}

// Marks the range in two steps. For 10 to 12, with 10 "reservado", 11 "semretorno" and 12 absent,
// the update changes 10, and the insert conflicts on 10 and 11 and adds 12. Number 11 keeps its
// situation, as it belongs to a document. The added rows matter to ReservarNumeroNFCe: its insert
// conflicts with them, so the counter steps over voided numbers.
void RegistrarInutilizacaoNFCe(int id_empresa, int serie, int numero_inicial, int numero_final) {
    if (numero_final < numero_inicial) return;
    TTransacao t;
    ExecutaSQLParametros("update nfce_numeracao set situacao='inutilizado', atualizado=localtimestamp"
                         " where id_empresa=:emp and serie=:serie and numero between :ini and :fim"
                         " and situacao='reservado'",
                         {id_empresa, serie, numero_inicial, numero_final});
    ExecutaSQLParametros("insert into nfce_numeracao (id_empresa, serie, numero, cnumero, estacao, situacao)"
                         " select :emp, :serie, n, 0, :estacao, 'inutilizado' from generate_series(:ini::integer, :fim::integer) n"
                         " on conflict (id_empresa, serie, numero) do nothing",
                         {id_empresa, serie, EstacaoNFCe(), numero_inicial, numero_final});
    t.Commit();
}

// Finds the sale's own pending sends whichever workstation made them, plus those this workstation
// left for other sales. It takes no lock, so a row may change between this list and its handling.
std::vector<LinhaNumeracaoNFCe> EnviosPendentesNFCe(int id_empresa, int id_venda) {
    std::vector<LinhaNumeracaoNFCe> linhas;
    auto q = CriaQuery();
    AbreSQL(*q,
            std::string("select ") + kColunas +
                " from nfce_numeracao where id_empresa=:emp and situacao='enviando' and (id_venda=:venda or"
                " estacao=:estacao) order by serie, numero",
            {id_empresa, id_venda, EstacaoNFCe()});
    for (q->First(); !q->Eof(); q->Next()) linhas.push_back(LeLinha(*q));
    return linhas;
}

// Reads without locking, so the row is a snapshot; when there is none, `linha` keeps its previous
// content.
bool LinhaNumeracaoNFCeDe(int id_empresa, int serie, int numero, LinhaNumeracaoNFCe& linha) {
    return PrimeiraLinha(std::string("select ") + kColunas +
                             " from nfce_numeracao where id_empresa=:emp and serie=:serie and numero=:numero",
                         {id_empresa, serie, numero}, linha);
}

}  // namespace vantre

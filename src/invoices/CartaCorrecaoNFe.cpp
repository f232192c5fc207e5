/*
 * Sends one correction event for a stored invoice and records it once the authority accepts it.
 * The invoice row supplies the key, the issue month, the fallback XML and the last sequence
 * number; the XML goes into the caller's component, which then sends the event. The answer is
 * judged before the first write, so a refused letter leaves the row as it was.
 */
#include "invoices/CartaCorrecaoNFe.h"

#include <filesystem>
#include <fstream>

#include "base/LogPrograma.h"
#include "base/FileUtils.h"
#include "base/Clock.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/messages/EventoNFe.h"
#include "fiscal/model/messages/RetEventoNFe.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/services/NFeEnvEvento.h"
#include "fiscal/transport/services/WebServices.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"

namespace vantre {

int EmitirCartaCorrecaoNFe(TDAZaNFe& nfe, int id_nota, int id_empresa, const std::string& cnpj,
                           const std::string& correcao, const std::string& path_correcao) {
    auto q = CriaQuery();
    if (!AbreSQL(*q,
                 "select coalesce(chave_autorizacao, '') as chave, data_emissao, coalesce(xml, '') as xml,"
                 " coalesce(carta_correcao_sequencial, 0) as seq from nota_saida"
                 " where id_nota_saida=:nota and id_empresa=:emp",
                 {id_nota, id_empresa}))
        throw Exception("Nota fiscal não encontrada.");
    const std::string chave = SomenteNumeros(q->FieldByName("chave").AsString());
    // The month names the folder, such as 202403. Without an issue date it stays empty, so the
    // file is normally not found there and the stored XML is used.
    const std::string mes =
        q->FieldByName("data_emissao").IsNull() ? "" : FormatDateTime("yyyymm", q->FieldByName("data_emissao").AsDateTime());
    const std::string caminho = nfe.Configuracoes().Arquivos().PathNFe + "/" + mes + "/" + chave + "-nfe.xml";
    // The file of the workstation that issued it, else the document stored with the invoice.
    std::string xml;
    // With the error code, an unreachable folder counts as "no file" and does not throw, which
    // keeps the fallback in play.
    std::error_code erro;
    if (std::filesystem::is_regular_file(caminho, erro)) {
        std::ifstream in(caminho, std::ios::binary);
        xml.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        xml = q->FieldByName("xml").AsString();
    }
    if (xml.empty()) throw Exception("XML da nota não encontrado no caminho " + caminho);
    nfe.NotasFiscais().Clear();
    bool carregou = false;
    try {
        carregou = nfe.NotasFiscais().LoadFromString(xml);
    } catch (const std::exception&) {
        carregou = false;
    }
    if (!carregou) throw Exception("Não foi possível carregar o xml no caminho " + caminho);

    // The stored number is the last accepted one: none gives 1, 2 gives 3. A refused letter is not
    // recorded, so the next attempt uses the same number again.
    const int sequencia = q->FieldByName("seq").AsInteger() + 1;
    const std::string texto = Trim(correcao);
    // The component outlives this call; events left from an earlier letter would be sent along
    // with this one.
    nfe.EventoNFe().Evento.Clear();
    auto& ev = nfe.EventoNFe().Evento.New();
    ev.InfEvento.chNFe = chave;
    ev.InfEvento.CNPJ = cnpj;
    ev.InfEvento.dhEvento = Clock::Now();
    ev.InfEvento.tpEvento = teCCe;
    ev.InfEvento.nSeqEvento = sequencia;
    ev.InfEvento.detEvento.xCorrecao = texto;
    ev.InfEvento.detEvento.SetxCondUso("");
    nfe.EnviarEvento(1);

    TRetEventoNFe& ret = nfe.WebServices().EnvEvento().EventoRetorno();
    // An answer without events was turned down as a whole, so the code and reason come from the
    // batch.
    if (ret.retEvento.Count() == 0) throw Exception("Código do erro: " + std::to_string(ret.cStat) + "\r\n" + ret.xMotivo);
    const TRetInfEvento& r = ret.retEvento[0].RetInfEvento;
    if (r.cStat != 135) throw Exception("Código do erro: " + std::to_string(r.cStat) + "\r\n" + r.xMotivo);
    try {
        nfe.ImprimirEvento();
    } catch (const std::exception&) {
        // The letter stands; it prints again from its file.
    }
    // Filed by the month in which the event was registered, which can be later than the invoice's
    // own.
    const std::filesystem::path pasta = std::filesystem::path(path_correcao) / FormatDateTime("yyyymm", r.dhRegEvento);
    std::filesystem::create_directories(pasta);
    // Sequence 3 gives "110110", the key, "03" and the suffix.
    const std::string arquivo =
        (pasta / ("110110" + chave + Format("%.2d", {sequencia}) + "-procEventoNFe.xml")).string();
    try {
        WriteFileAtomically(arquivo, r.XML);
    } catch (const Exception& e) {
        // The letter stands and is recorded below; its file is told in the program's log.
        GravaLogPrograma("Carta de correção", e.Message());
    }
    ExecutaSQLParametros("update nota_saida set carta_correcao_sequencial=:seq, carta_correcao =:correcao"
                         " where id_nota_saida =:id_nota and id_empresa=:id_empresa",
                         {sequencia, texto, id_nota, id_empresa});
    return sequencia;
}

}  // namespace vantre

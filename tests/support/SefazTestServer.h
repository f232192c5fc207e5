#pragma once
// A loopback tax authority for the web-service tests, on HttpsTestServer (TLS with a client
// certificate of the test CA, 127.0.0.1). Tests point every address of the endpoint table at it as
// https://127.0.0.1:<port>/<original host><path> (RedirecionarTabela), so each request shows the
// authority asked. The service is the root element inside nfeDadosMsg (also where the body element
// wraps nfeDadosMsg once more, as the distribution does), or of the gzip + Base64 text of
// nfeDadosMsgZip. Every request is validated against its schema of the PL_009_V4 package
// (else cStat 215 with the validator's text), every reply is one the schemas accept.
//
// State: authorised keys and numbers, receipts and their pending results, registered events,
// voided ranges, the documents it distributes and each company's CSC. The services it knows:
// consStatServ (107 with tMed, or a scripted status), enviNFe (synchronous: 104 with protNFe 100
// or a scripted status; asynchronous: 103 and a 15-digit receipt), consReciNFe (105 for n polls,
// then 104 with the protocols), consSitNFe (the protocol the key was given, 101 with it and the
// procEventoNFe of each event after a cancellation, else 217), envEvento (each detail checked
// against its own schema; 128 and per event 135, a scripted status, 573 for a key, type and
// sequence already registered; a cancellation of an unknown key 494, of another protocol 222),
// inutNFe (102; 563 for the same range again, 256 for one overlapping a voided range, 241 for a
// range holding a number already used), distDFeInt (138 with the documents after ultNSU, by NSU or
// by key, gzip + Base64 in NSU order: those scripted, and the nfeProc of each note and procEventoNFe
// of each event for the note's recipient; 137 when none), ConsCad (111 with one register entry) and
// admCscNFCe (150/151/152 with dadosCsc; no schema in the package, checked by hand). The same key
// again is 204, the same number under another key 539, a voided number 206. Scripted faults per
// service, once or always. A handler added with Registrar replaces the built-in of its service
// (or adds a service).

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "support/HttpsTestServer.h"

namespace vantre::test {

enum class SefazFalha {
    Atraso,            // the answer after DelayMs
    Corte,             // the connection closed half-way through the answer
    Http500,           // HTTP 500 with a SOAP fault
    Http503,           // HTTP 503
    Vazio,             // 200 with no body
    Truncado,          // 200 with half an answer
    NaoXml,            // 200 with a text that is no XML
    SemResultado,      // an envelope with an empty result element
    OutraResposta,     // the answer of another service
    Doctype,           // an answer with a DOCTYPE
    AutorizarEPerder,  // the request is processed, the answer never comes (held DelayMs)
};

struct SefazRoteiroFalha {
    SefazFalha Tipo;
    bool Sempre = false;
    int DelayMs = 1500;
};

// One request the authority received, with the message inside the envelope.
struct SefazPedido {
    HttpsRequest Http;
    std::string Servico;     // the message's root element ("consStatServ")
    std::string Mensagem;    // its XML (unzipped for nfeDadosMsgZip)
    bool Zipado = false;
    bool TemCabecalho = false;  // a SOAP header with nfeCabecMsg
    std::string ErroSchema;  // "" when valid
};

class SefazTestServer {
public:
    SefazTestServer();
    ~SefazTestServer();
    SefazTestServer(const SefazTestServer&) = delete;
    SefazTestServer& operator=(const SefazTestServer&) = delete;

    int Port() const;
    std::string Url(const std::string& path = "/") const;
    // The endpoint table's lines with every address pointed here.
    std::vector<std::string> RedirecionarTabela(const std::vector<std::string>& linhas) const;

    // ---- Script ----
    // The authority out of reach (every connection refused) and back on the same address, with
    // everything it holds.
    void Parar();
    void Retomar();
    void StatusServico(int cStat, const std::string& xMotivo, int tMed = 1);
    // Minutes added to the authority's clock in its answers' dhRecbto.
    void DeslocarRelogio(int minutos);
    // The statuses of the next notes authorised (in order; 100 once they are used up).
    void StatusDasNotas(std::vector<int> cStats);
    // How many polls of a receipt answer 105 before its result.
    void ConsultasEmProcessamento(int n);
    void Falha(const std::string& servico, SefazRoteiroFalha roteiro);
    // Off: the same key or number again is authorised again, the same event registered again (for
    // timing the same request).
    void VerificarDuplicidade(bool sim);
    // The statuses of the next events (in order; then the built-in rules).
    void StatusDosEventos(std::vector<int> cStats);
    // A document the distribution hands out under the next NSU ("resNFe_v1.01.xsd", its XML).
    void Distribuir(const std::string& schema, const std::string& xml);
    // A further service: its schema file (relative to the package; "" when the handler checks the
    // message itself) and the reply it gives (its result XML, or "" for a 215 of the caller's own
    // making).
    using TratadorServico = std::function<std::string(const SefazPedido&)>;
    void Registrar(const std::string& servico, const std::string& schema, TratadorServico tratador);

    // ---- What happened ----
    std::vector<SefazPedido> Pedidos() const;
    std::vector<SefazPedido> Pedidos(const std::string& servico) const;
    int Autorizacoes() const;  // notes authorised so far
    bool Autorizada(const std::string& chave) const;
    bool Cancelada(const std::string& chave) const;
    // The detail schema errors of the events received ("" for each valid one).
    std::vector<std::string> ErrosDetalheEvento() const;
    // The procEventoNFe of each event registered for a key, in order.
    std::vector<std::string> ProcEventos(const std::string& chave) const;

    // ---- Building blocks for the services added by Registrar ----
    std::string DataHora() const;  // the authority's clock, yyyy-mm-ddThh:nn:ss-03:00
    // Validates `xml` against a schema file of the package; "" when valid.
    static std::string ValidarSchema(const std::string& xml, const std::string& schema);
    static std::string PastaSchemas();

private:
    HttpsAnswer Atender(const HttpsRequest& r);
    std::string Processar(const SefazPedido& p);
    std::string StatusXml(const SefazPedido& p);
    std::string EnviNFeXml(const SefazPedido& p);
    std::string ConsReciXml(const SefazPedido& p);
    std::string ConsSitXml(const SefazPedido& p);
    std::string EnvEventoXml(const SefazPedido& p);
    std::string InutXml(const SefazPedido& p);
    std::string DistXml(const SefazPedido& p);
    std::string ConsCadXml(const SefazPedido& p);
    std::string AdmCscXml(const SefazPedido& p);
    bool Inutilizado(const std::string& faixa, long long numero) const;
    std::string Protocolo(const std::string& chave, int cStat, const std::string& xMotivo, const std::string& digVal,
                          const std::string& tpAmb);

    std::unique_ptr<HttpsTestServer> https_;
    mutable std::mutex mutex_;
    int statusCStat_ = 107;
    std::string statusMotivo_ = "Servico em Operacao";
    int tMed_ = 1;
    int deslocamentoMin_ = 0;
    std::deque<int> statusNotas_;
    int emProcessamento_ = 0;
    bool duplicidade_ = true;
    std::map<std::string, std::deque<SefazRoteiroFalha>> falhas_;
    struct Servico {
        std::string Schema;
        TratadorServico Tratador;
    };
    std::map<std::string, Servico> servicos_;
    std::vector<SefazPedido> pedidos_;
    std::set<std::string> chaves_;               // authorised keys
    std::map<std::string, std::string> protocolosNota_;  // key -> the protNFe it was given
    std::map<std::string, std::string> numeros_;  // CNPJ+mod+serie+nNF -> key
    struct Recibo {
        std::vector<std::string> Protocolos;
        int Restantes = 0;
        std::string tpAmb;
    };
    std::map<std::string, Recibo> recibos_;
    long long proximoRecibo_ = 351000000000001;
    long long proximoProtocolo_ = 135000000000001;
    int autorizacoes_ = 0;
    // Events: key+type+sequence registered, each key's procEventoNFe (the evento and retEvento,
    // without the root's namespace), the cancelled keys, the scripted statuses.
    std::set<std::string> eventos_;
    std::map<std::string, std::vector<std::string>> procEventos_;
    std::set<std::string> cancelados_;
    std::deque<int> statusEventos_;
    std::vector<std::string> errosDetalhe_;
    // Voided ranges: CNPJ-mod-serie -> [first, last] pairs.
    std::map<std::string, std::vector<std::pair<long long, long long>>> inutilizadas_;
    // What the distribution hands out: the documents scripted with Distribuir (to anyone), each
    // note authorised (nfeProc) and each event registered (procEventoNFe), these to the note's
    // recipient.
    struct Documento {
        long long NSU = 0;
        std::string Schema, Xml, Chave, Interessado;
    };
    void Guardar(const std::string& schema, const std::string& xml, const std::string& chave,
                 const std::string& interessado);
    std::map<std::string, std::string> destinatarios_;  // key -> the recipient's CNPJ/CPF
    std::vector<Documento> documentos_;
    // CSC per CNPJ root: id -> code.
    std::map<std::string, std::map<int, std::string>> cscs_;
    int proximoCsc_ = 1;
};

}  // namespace vantre::test

// The reply handling of every brand's driver under a seeded mutator behind its simulated printer
// (MutadorRespostas): operation after operation through the fiscal-printer component, with the
// printer's acknowledgements, replies and answers to control bytes cut, repeated, with garbage put
// in, bytes flipped, not sent, or fed without end. No command may keep the driver past what its
// brand's protocol allows it (its time-out, the whole wait of a few time-outs for the reply and as
// many for the printing, and the retries the protocol counts), and nothing but the component's
// own errors may come out. A watchdog ends the program, with the seed and the mutations, should
// an operation not end at all.
//
// The run is bounded in count and time, from fixed seeds:
//   VANTRE_FUZZ_ECF_RODADAS   operations per brand (default 40)
//   VANTRE_FUZZ_ECF_SEGUNDOS  the time a brand's run may take, whole operations (default 4)
//   VANTRE_FUZZ_ECF_SEMENTE   the first seed (default 1); an operation's seed is printed on a fault
//   VANTRE_FUZZ_ECF_LONGAS    1: also the operations whose commands have long time-outs (the readings,
//                             the coupon's closing and cancelling), which a silent printer makes wait long
//   VANTRE_FUZZ_ECF_DETALHES  1: each operation's seed, time and commands
// scripts/fuzz_ecf.sh runs the long run under the address and undefined-behaviour sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Exception.h"
#include "ecf/DAZaECFClass.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "ecf/drivers/escecf/DAZaECFEscECFDriver.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/TempFolder.h"
#include "support/ecf/CodecBematech.h"
#include "support/ecf/CodecDaruma.h"
#include "support/ecf/CodecDataRegis.h"
#include "support/ecf/CodecEpson.h"
#include "support/ecf/CodecEscECF.h"
#include "support/ecf/CodecFiscNET.h"
#include "support/ecf/CodecICash.h"
#include "support/ecf/CodecMecaf.h"
#include "support/ecf/CodecNCR.h"
#include "support/ecf/CodecSchalter.h"
#include "support/ecf/CodecSweda.h"
#include "support/ecf/CodecSwedaSTX.h"
#include "support/ecf/CodecUrano.h"
#include "support/ecf/CodecYanco.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/MutadorRespostas.h"
#include "support/ecf/PausasInstantaneas.h"
#include "support/ecf/SimuladorMarcaTeste.h"

namespace vantre {
namespace {

using test::ECFPeer;
using test::ECFPeerCodec;
using Cronometro = std::chrono::steady_clock;

// Far more commands than one operation sends, a reading's blocks included.
constexpr size_t kMaisComandos = 5000;

int Ambiente(const char* nome, int padrao) {
    const char* v = std::getenv(nome);
    return v && *v ? std::atoi(v) : padrao;
}

double Segundos(Cronometro::duration d) { return std::chrono::duration<double>(d).count(); }

// A brand: its model, its simulated printer, and what its protocol lets one command take beyond
// the base's waits, in time-outs (acknowledgements waited for again, polls) and in seconds (waits
// of fixed length).
struct MarcaFuzz {
    const char* nome;
    TDAZaECFModelo modelo;
    std::function<std::unique_ptr<ECFPeerCodec>()> codec;
    int temposExtras = 3;
    int segundosExtras = 2;
    std::function<void(TDAZaECF&, test::TempFolder&)> prepara = {};
};

void PrintTo(const MarcaFuzz& m, std::ostream* os) { *os << m.nome; }

template <class C, class... A>
std::function<std::unique_ptr<ECFPeerCodec>()> Codec(A... a) {
    return [=] { return std::make_unique<C>(a...); };
}

const std::vector<MarcaFuzz>& Marcas() {
    static const std::vector<MarcaFuzz> marcas = {
        {"Bematech", ecfBematech, Codec<test::CodecBematech>(test::CodecBematech::FSTermica)},
        {"Daruma", ecfDaruma, Codec<test::CodecDaruma>(test::CodecDaruma::MFD)},
        {"DataRegis", ecfDataRegis, Codec<test::CodecDataRegis>()},
        {"Epson", ecfEpson, Codec<test::CodecEpson>(std::string("TM-T81FBIII"))},
        {"EscECF", ecfEscECF, Codec<test::CodecEscECF>(std::string("EPSON")), 3, 14,
         [](TDAZaECF& ecf, test::TempFolder& pasta) {
             static_cast<TDAZaECFEscECF&>(ecf.ECF()).SetNomeArqMemoria(pasta.File("memoria.txt"));
         }},
        {"FiscNET", ecfFiscNET, Codec<test::CodecFiscNET>()},
        {"ICash", ecfICash, Codec<test::CodecICash>()},
        {"Mecaf", ecfMecaf, Codec<test::CodecMecaf>()},
        {"NCR", ecfNCR, Codec<test::CodecNCR>()},
        {"Schalter", ecfSchalter, Codec<test::CodecSchalter>()},
        {"Sweda", ecfSweda, Codec<test::CodecSweda>(test::CodecSweda::Sweda)},
        {"Quattro", ecfQuattro, Codec<test::CodecSweda>(test::CodecSweda::Quattro)},
        {"SwedaSTX", ecfSwedaSTX, Codec<test::CodecSwedaSTX>()},
        {"Urano", ecfUrano, Codec<test::CodecUrano>()},
        {"Yanco", ecfYanco, Codec<test::CodecYanco>()},
    };
    return marcas;
}

// An operation of the component; a long one sends commands whose time-outs are long (the printer
// silent, it waits them whole).
struct Operacao {
    const char* nome;
    bool longa;
    std::function<void(TDAZaECF&)> executa;
};

const std::vector<Operacao>& Operacoes() {
    static const std::vector<Operacao> operacoes = {
        {"Estado", false, [](TDAZaECF& e) { e.Estado(); }},
        {"NumCupom", false, [](TDAZaECF& e) { e.NumCupom(); }},
        {"NumSerie", false, [](TDAZaECF& e) { e.NumSerie(); }},
        {"DataHora", false, [](TDAZaECF& e) { e.DataHora(); }},
        {"GrandeTotal", false, [](TDAZaECF& e) { e.GrandeTotal(); }},
        {"Subtotal", false, [](TDAZaECF& e) { e.Subtotal(); }},
        {"NumCRO", false, [](TDAZaECF& e) { e.NumCRO(); }},
        {"PoucoPapel", false, [](TDAZaECF& e) { e.PoucoPapel(); }},
        {"GavetaAberta", false, [](TDAZaECF& e) { e.GavetaAberta(); }},
        {"AbreGaveta", false, [](TDAZaECF& e) { e.AbreGaveta(); }},
        {"Aliquotas", false, [](TDAZaECF& e) { e.CarregaAliquotas(); }},
        {"FormasPagamento", false, [](TDAZaECF& e) { e.CarregaFormasPagamento(); }},
        {"VendeItem", false,
         [](TDAZaECF& e) {
             if (e.Estado() != estVenda) e.AbreCupom();
             e.VendeItem("1", "CAFE", "FF", 2, 2.5);
         }},
        {"CancelaCupom", true, [](TDAZaECF& e) { e.CancelaCupom(); }},
        {"Cupom", true,
         [](TDAZaECF& e) {
             e.AbreCupom();
             e.VendeItem("1", "CAFE", "FF", 2, 2.5);
             e.SubtotalizaCupom(-0.5);
             e.EfetuaPagamento("01", 10);
             e.FechaCupom("OBRIGADO");
         }},
        {"Relatorio", true,
         [](TDAZaECF& e) {
             e.AbreRelatorioGerencial();
             e.LinhaRelatorioGerencial("LINHA DO RELATORIO");
             e.FechaRelatorio();
         }},
        {"LeituraX", true, [](TDAZaECF& e) { e.LeituraX(); }},
        {"LeituraXSerial", true,
         [](TDAZaECF& e) {
             std::vector<std::string> linhas;
             e.LeituraXSerial(linhas);
         }},
        {"LeituraMemoriaFiscalSerial", true,
         [](TDAZaECF& e) {
             std::vector<std::string> linhas;
             e.LeituraMemoriaFiscalSerial(1, 1, linhas);
         }},
        {"Reativa", false,
         [](TDAZaECF& e) {
             e.Desativar();
             e.Ativar();
         }},
    };
    return operacoes;
}

// Ends the program, saying what was running, when the operation under way passes its deadline: a
// wait that never ends cannot be left any other way. The deadline moves as the operation goes:
// each command's limit from its start, a minute between commands.
class Vigia {
public:
    Vigia() : thread_([this] { Vigia_(); }) {}
    ~Vigia() {
        {
            std::lock_guard<std::mutex> l(mutex_);
            fim_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void Inicia(std::function<std::string()> relato) {
        std::lock_guard<std::mutex> l(mutex_);
        relato_ = std::move(relato);
        ativo_ = true;
    }
    void Prazo(Cronometro::time_point prazo) {
        std::lock_guard<std::mutex> l(mutex_);
        prazo_ = prazo;
    }
    void Para() {
        std::lock_guard<std::mutex> l(mutex_);
        ativo_ = false;
    }

private:
    void Vigia_() {
        std::unique_lock<std::mutex> l(mutex_);
        while (!fim_) {
            cv_.wait_for(l, std::chrono::milliseconds(200));
            if (ativo_ && Cronometro::now() > prazo_) {
                std::fprintf(stderr, "Operação presa: %s\n", relato_().c_str());
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    bool fim_ = false, ativo_ = false;
    Cronometro::time_point prazo_;
    std::function<std::string()> relato_;
    std::thread thread_;
};

class FuzzRespostas : public ::testing::TestWithParam<MarcaFuzz> {};

TEST_P(FuzzRespostas, NoReplyHoldsTheDriverOrBreaksIt) {
    const MarcaFuzz& marca = GetParam();
    const int rodadas = Ambiente("VANTRE_FUZZ_ECF_RODADAS", 40);
    const double orcamento = Ambiente("VANTRE_FUZZ_ECF_SEGUNDOS", 4);
    const uint32_t primeira = uint32_t(Ambiente("VANTRE_FUZZ_ECF_SEMENTE", 1));
    const bool longas = Ambiente("VANTRE_FUZZ_ECF_LONGAS", 0) != 0;

    test::RelogioFixoECF relogio;
    test::TempFolder pasta;
    test::PausasInstantaneas pausas;
    RegistraDriversECF();
    ECFPeer peer(marca.codec());
    peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass&) { e.ProgramaAliquota(18, 'T'); });
    TDAZaECF ecf;
    test::LigaAoSimulador(ecf, peer, marca.modelo, 1);
    if (marca.prepara) marca.prepara(ecf, pasta);

    // Each command's time against what the brand lets it take, at the highest time-out it had; an
    // operation of more commands than a reading has is a loop that does not end.
    TDAZaECFClass& driver = ecf.ECF();
    Vigia vigia;
    auto limite = [&](int timeOut) {
        return (2 * TDAZaECFClass::kTemposResposta + marca.temposExtras) * timeOut + marca.segundosExtras;
    };
    auto prazo = [](Cronometro::time_point de, double segundos) {
        return de + std::chrono::milliseconds(int64_t(segundos * 1000));
    };
    std::mutex mutexLog;
    std::deque<std::string> log;
    Cronometro::time_point inicioComando;
    int timeOutComando = 1;
    double pior = 0;
    size_t comandos = 0;
    std::vector<std::string> falhas;
    std::string contexto;
    driver.OnGravarLog = [&](const std::string& linha, bool& tratado) {
        tratado = true;
        if (driver.AguardandoResposta() && driver.TimeOut() > timeOutComando) {
            timeOutComando = driver.TimeOut();
            vigia.Prazo(prazo(inicioComando, limite(timeOutComando) + 10));
        }
        std::lock_guard<std::mutex> l(mutexLog);
        log.push_back(linha.substr(0, 200));
        if (log.size() > 40) log.pop_front();
    };
    driver.OnAguardandoRespostaChange = [&](TDAZaECFClass& d) {
        if (d.AguardandoResposta()) {
            inicioComando = Cronometro::now();
            timeOutComando = d.TimeOut();
            vigia.Prazo(prazo(inicioComando, limite(timeOutComando) + 10));
            return;
        }
        vigia.Prazo(prazo(Cronometro::now(), 60));
        if (++comandos == kMaisComandos) falhas.push_back(contexto + ": mais de " + std::to_string(kMaisComandos) + " comandos");
        const int t = std::max(timeOutComando, d.TimeOut());
        const double gasto = Segundos(Cronometro::now() - inicioComando);
        pior = std::max(pior, gasto / limite(t));
        if (gasto > limite(t))
            falhas.push_back(contexto + ": um comando levou " + std::to_string(gasto) + " s, o limite era " +
                             std::to_string(limite(t)) + " s (time-out " + std::to_string(t) + " s)");
    };

    struct SoltaDriver {
        TDAZaECFClass& d;
        ~SoltaDriver() {
            d.OnGravarLog = nullptr;
            d.OnAguardandoRespostaChange = nullptr;
        }
    } solta{driver};

    peer.Start();
    ASSERT_NO_THROW(ecf.Ativar());
    test::MutadorRespostas mutador(peer);
    const Cronometro::time_point inicio = Cronometro::now();
    std::vector<const Operacao*> escolhas;
    for (const Operacao& o : Operacoes())
        if (longas || !o.longa) escolhas.push_back(&o);
    int feitas = 0;
    for (int i = 0; i < rodadas && Segundos(Cronometro::now() - inicio) < orcamento; ++i, ++feitas) {
        const uint32_t semente = primeira + uint32_t(i);
        const Operacao& op = *escolhas[std::mt19937(semente)() % escolhas.size()];
        contexto = std::string(marca.nome) + " semente " + std::to_string(semente) + " " + op.nome;
        comandos = 0;
        vigia.Prazo(prazo(Cronometro::now(), 60));
        vigia.Inicia([&] {
            std::string r = contexto + "\nmutações:";
            for (const std::string& m : mutador.Feitas()) r += "\n  " + m;
            std::lock_guard<std::mutex> l(mutexLog);
            r += "\nlog:";
            for (const std::string& linha : log) r += "\n  " + linha;
            return r;
        });
        mutador.Inicia(semente);
        const Cronometro::time_point inicioOperacao = Cronometro::now();
        try {
            op.executa(ecf);
        } catch (const Exception&) {
            // the component's own errors: what a printer answering this way deserves
        } catch (const std::exception& e) {
            std::string mutacoes;
            for (const std::string& m : mutador.Feitas()) mutacoes += "\n  " + m;
            ADD_FAILURE() << contexto << ": " << typeid(e).name() << " " << e.what() << mutacoes;
        }
        mutador.Para();
        if (std::getenv("VANTRE_FUZZ_ECF_DETALHES"))
            std::printf("%s: %.1f s, %zu comandos\n", contexto.c_str(), Segundos(Cronometro::now() - inicioOperacao), comandos);
        // A printer the operation left unreachable is taken up again, as the program would.
        for (int tentativa = 0; tentativa < 3 && !ecf.Ativo(); ++tentativa) {
            try {
                ecf.Ativar();
            } catch (const Exception&) {
            }
        }
        vigia.Para();
    }
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    std::printf("[ fuzz     ] %s: %d operações em %.1f s; o comando mais demorado usou %.0f%% do seu limite\n", marca.nome,
                feitas, Segundos(Cronometro::now() - inicio), pior * 100);
}

INSTANTIATE_TEST_SUITE_P(Marcas, FuzzRespostas, ::testing::ValuesIn(Marcas()),
                         [](const ::testing::TestParamInfo<MarcaFuzz>& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace vantre

/*
 * Sends each closed shift's e-mail on its own TEnvioEmailThread, held in a list under a mutex. A
 * send that ends only raises an atomic flag from its own thread, which can't join itself; the next
 * call to Envia joins and drops the flagged ones. AguardaTodos, also run by the owner's
 * destructor, takes over the whole list and joins every send in it.
 */
#include "shell/tools/EnvioEmailFechamento.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>

#include "shell/printing/ServicosCaixa.h"
#include "shell/tools/Email.h"

namespace vantre {
namespace {

class EnviosEmail {
public:
    ~EnviosEmail() { AguardaTodos(); }

    void Envia(const EmailFechamentoCaixa& email) {
        std::lock_guard<std::mutex> lock(mutex_);
        Recolhe();
        auto envio = std::make_unique<Envio>();
        envio->thread = std::make_unique<TEnvioEmailThread>(email.remetente, email.para, email.assunto, email.mensagem,
                                                            email.anexo, true, true);
        // The pointer outlives the move below: the list takes over the ownership, the Envio itself
        // stays where it is on the heap.
        Envio* e = envio.get();
        // Set while the thread is still suspended, so that even an immediate end finds the
        // callback.
        e->thread->AoTerminar = [e](bool, const std::string&) { e->terminou = true; };
        envios_.push_back(std::move(envio));
        e->thread->Start();
    }

    void AguardaTodos() {
        std::list<std::unique_ptr<Envio>> todos;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Only the swap is done under the mutex; waiting on a slow server would otherwise
            // block Envia.
            todos.swap(envios_);
        }
        for (auto& e : todos) e->thread->WaitFor();
    }

private:
    struct Envio {
        std::unique_ptr<TEnvioEmailThread> thread;
        std::atomic<bool> terminou{false};
    };
    // Joins the sends that have ended; the running ones stay.
    void Recolhe() {
        for (auto it = envios_.begin(); it != envios_.end();) {
            if ((*it)->terminou) {
                (*it)->thread->WaitFor();
                it = envios_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex mutex_;
    std::list<std::unique_ptr<Envio>> envios_;
};

EnviosEmail& Envios() {
    static EnviosEmail envios;
    return envios;
}

}  // namespace

void InstalaEnvioEmailFechamento() {
    Envios();  // the owner is built before the first send and ends after the screens
    DefineEnvioEmailFechamento([](const EmailFechamentoCaixa& email) { Envios().Envia(email); });
}

void AguardaEnviosEmailFechamento() { Envios().AguardaTodos(); }

}  // namespace vantre

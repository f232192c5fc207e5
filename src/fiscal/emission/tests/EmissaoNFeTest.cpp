// The closing's NF-e goes to the issuer the invoices registered: offered only when its set-up is
// good, and authorised only when the issuer says so.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "fiscal/emission/EmissaoFiscalVendas.h"
#include "shell/venda/EmissaoNFe.h"

namespace vantre {
namespace {

// Stands in for the invoices' issuer: the flags set its answers between calls, and chamadas keeps
// the sale and user ids in the order received.
class EmissorRoteiro : public EmissorNFe {
public:
    bool configurado = true, autoriza = true, lanca = false;
    std::vector<std::pair<int, int>> chamadas;
    bool Disponivel() override { return configurado; }
    bool EmitirNFe(int id_venda, int id_usuario) override {
        // Recorded before the throw, so the failing call for sale 9 is also in the list compared
        // at the end.
        chamadas.emplace_back(id_venda, id_usuario);
        if (lanca) throw std::runtime_error("Error: Rejeição 225");
        return autoriza;
    }
};

// Ties the registration to a scope. Clearing it on exit keeps a pointer to a destroyed local
// issuer from staying registered and lets other tests start with none.
struct Registro {
    explicit Registro(EmissorNFe* e) { RegistraEmissorNFe(e); }
    ~Registro() { RegistraEmissorNFe(nullptr); }
};

TEST(EmissaoNFe, SemEmissorRegistradoNenhumaNFeEOferecidaNemEmitida) {
    TEmissaoFiscalVendas emissao("/nonexistent/CONFIGURACAO.XML");
    EXPECT_FALSE(emissao.Documentos().nfe);
    EXPECT_FALSE(emissao.EmitirNFe(7, 3));
}

TEST(EmissaoNFe, AEmissaoRepassaAoEmissorDasNotas) {
    EmissorRoteiro r;
    // Declared after r, so it is destroyed first and the issuer outlives its registration.
    Registro reg(&r);
    TEmissaoFiscalVendas emissao("/nonexistent/CONFIGURACAO.XML");

    EXPECT_TRUE(emissao.Documentos().nfe);
    // Changed under the same emissao object: availability is asked for again at each Documentos
    // call.
    r.configurado = false;
    EXPECT_FALSE(emissao.Documentos().nfe);

    EXPECT_TRUE(emissao.EmitirNFe(7, 3));
    r.autoriza = false;
    EXPECT_FALSE(emissao.EmitirNFe(8, 3));
    r.lanca = true;
    // The issuer's exception must reach the caller and not be turned into a plain false.
    EXPECT_THROW(emissao.EmitirNFe(9, 3), std::runtime_error);
    EXPECT_EQ(r.chamadas, (std::vector<std::pair<int, int>>{{7, 3}, {8, 3}, {9, 3}}));
}

}  // namespace
}  // namespace vantre

// The drawn pages of a DANFE preview: item line heights, the shading of alternate lines and the
// fonts the component's settings give the values.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "fiscal/printing/tests/danfe/DANFeTeste.h"

namespace vantre::test {
namespace {

// The pages of one preview of the note.
TPreparedReport Previa(DANFeTeste& t, TNFe& n) {
    // Sends the job to the preview instead of a printer; the next step reads what the preview
    // received.
    t.danfe.MostraPreview = true;
    // The recorder is never passed to the component, so it has to exist before ImprimirDANFE runs
    // to catch the preview.
    TelasGravadas telas;
    t.danfe.ImprimirDANFE(&n);
    EXPECT_EQ(telas.Previas.size(), 1u);
    // EXPECT_EQ does not stop the test, so a run without a preview returns an empty report and the
    // caller's ASSERT_FALSE on Pages ends it before Pages[0] is read.
    return telas.Previas.empty() ? TPreparedReport() : telas.Previas[0].Paginas;
}

// Compares the whole text, not a part of it, and returns the first match or nullptr. The pointer
// aims into p.Items, so the report must outlive it.
const TDrawItem* TextoDesenhado(const TPreparedPage& p, const std::string& texto) {
    for (const TDrawItem& d : p.Items)
        if (d.Kind == TDrawItem::Type::Text && d.Text == texto) return &d;
    return nullptr;
}

// Det[0] is shortened after ComItens has built the list, so neither a long name nor additional
// item text stretches the first line.
void ItensCurtos(TNFe& n, int itens) {
    ComItens(n, itens);
    n.Det[0].Prod.xProd = "MOLHO DE TOMATE";
    n.Det[0].infAdProd.clear();
}

TEST(DANFeDesenho, EspacoEntreProdutosDaAAlturaDasLinhasEAsParesSaoSombreadas) {
    struct Caso {
        int espaco;
        double altura;
    };
    for (const Caso c : {Caso{7, 12}, Caso{12, 12}, Caso{20, 20}}) {
        DANFeTeste t;
        t.danfe.EspacoEntreProdutos = c.espaco;
        t.danfe.AlternaCoresProdutos = true;
        TNFe& n = t.Nota([](TNFe& nota) { ItensCurtos(nota, 5); });
        const TPreparedReport r = Previa(t, n);
        ASSERT_FALSE(r.Pages.empty());
        const TPreparedPage& p = r.Pages[0];
        std::vector<double> topos;
        for (int i = 0; i < 5; ++i) {
            const TDrawItem* d = TextoDesenhado(p, i == 0 ? "A-300" : "A-" + std::to_string(300 + i));
            ASSERT_NE(d, nullptr) << i;
            topos.push_back(d->Y);
        }
        // Five items give four gaps between neighbouring code texts, and each gap has to equal the
        // line height.
        for (int i = 1; i < 5; ++i) EXPECT_NEAR(topos[i] - topos[i - 1], c.altura, 0.01) << "espaço " << c.espaco;
        // the second and fourth lines are shaded, the first, third and fifth are not
        auto sombreada = [&](double topoTexto) {
            // The shading starts 1 above the code text and is as high as the line: with the text
            // at Y 100 and height 12, the rectangle sits at Y 99 with H 12.
            for (const TDrawItem& d : p.Items)
                if (d.Kind == TDrawItem::Type::Rect && d.Fill == TReportColor{229, 229, 229, 255} &&
                    std::abs(d.Y - (topoTexto - 1)) < 0.01 && std::abs(d.H - c.altura) < 0.01)
                    return true;
            return false;
        };
        // Checked both ways, so shading on every line fails just as no shading does.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(sombreada(topos[i]), i % 2 == 1) << "linha " << i + 1;
    }
}

TEST(DANFeDesenho, AFonteDoComponenteVaiAosValores) {
    struct Caso {
        TNomeFonte nome;
        bool negrito;
        const char* familia;
        double tamanho;
    };
    // Courier New is expected at size 7 and the other two at 8; only the Arial case turns bold on.
    for (const Caso c : {Caso{nfTimesNewRoman, false, "Times New Roman", 8}, Caso{nfArial, true, "Arial", 8},
                         Caso{nfCourierNew, false, "Courier New", 7}}) {
        DANFeTeste t;
        t.danfe.Fonte().Nome = c.nome;
        t.danfe.Fonte().Negrito = c.negrito;
        TNFe& n = t.Nota();
        const TPreparedReport r = Previa(t, n);
        ASSERT_FALSE(r.Pages.empty());
        const TDrawItem* dest = TextoDesenhado(r.Pages[0], "MERCADO BOM PRECO LTDA");
        ASSERT_NE(dest, nullptr);
        EXPECT_EQ(dest->Font.Name, c.familia);
        EXPECT_EQ(dest->Font.Bold, c.negrito);
        EXPECT_DOUBLE_EQ(dest->Font.Size, c.tamanho);
        // the complementary information keeps its own font unless it is Courier
        const TDrawItem* inf = nullptr;
        // Searched by substring because the order number may be one part of a longer text. The
        // loop does not stop at a hit, so the last match is the one checked.
        for (const TDrawItem& d : r.Pages[0].Items)
            if (d.Kind == TDrawItem::Type::Text && d.Text.find("Pedido PC-7781") != std::string::npos) inf = &d;
        ASSERT_NE(inf, nullptr);
        EXPECT_EQ(inf->Font.Name, c.nome == nfCourierNew ? "Courier New" : "Times New Roman");
    }
}

}  // namespace
}  // namespace vantre::test

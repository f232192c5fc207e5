#pragma once
// The report screens of the tests: each preview is kept (its pages and the print options it was
// given) instead of shown; the printer dialog answers `EscolherImpressora` (true: go on) after
// applying `Fila` when set; every dialog shown is counted. Installed while the object lives.
// Header only: the test program links the report library.

#include <string>
#include <vector>

#include "report/ReportRender.h"
#include "report/ReportScreens.h"

namespace vantre::test {

class TelasGravadas : public TReportScreens {
public:
    struct Previa {
        TPreparedReport Paginas;
        TReportPrintOptions Opcoes;
    };
    std::vector<Previa> Previas;
    int DialogosImpressora = 0;
    bool EscolherImpressora = true;
    std::string Fila;  // the queue the dialog chooses when not empty

    TelasGravadas() : anteriores_(SetReportScreens(this)) {}
    ~TelasGravadas() override { SetReportScreens(anteriores_); }
    TelasGravadas(const TelasGravadas&) = delete;
    TelasGravadas& operator=(const TelasGravadas&) = delete;

    void Preview(const TPreparedReport& report, const TReportPrintOptions& options) override {
        Previas.push_back({report, options});
    }
    bool ChoosePrinter(TReportPrintOptions& options) override {
        ++DialogosImpressora;
        if (!Fila.empty()) options.Queue = Fila;
        return EscolherImpressora;
    }

    // The preview `i` written as a PDF file, for reading back; the file's name.
    std::string PDF(size_t i, const std::string& arquivo) const {
        SaveReportPDF(Previas.at(i).Paginas, arquivo);
        return arquivo;
    }
    // The texts of the first page of preview `i`, in print order.
    std::vector<std::string> Linhas(size_t i) const {
        std::vector<std::string> l;
        for (const auto& item : Previas.at(i).Paginas.Pages.at(0).Items) l.push_back(item.Text);
        return l;
    }

private:
    TReportScreens* anteriores_;
};

}  // namespace vantre::test

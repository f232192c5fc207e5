#pragma once
// "Expotar Arquivos TXT": the company's price table as the text file of the shop's price-checker
// terminals: pricetab_sweda.txt (code, description and the price in cents padded to 12, no
// separators) or pricetab_gertec.txt (code|description|price|), in the chosen folder. Both are
// CP1252 with CR LF and the decimal comma, whatever the workstation's locale. A file is written
// to a temporary file of the folder and renamed over the old one: a failure (a folder that cannot
// be written, a full disk) leaves the last good file as it was.

#include <functional>
#include <string>

#include "shell/forms/uFrmModelo.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vantre {

class TDataSet;

// "0" prepended while the text is shorter than `tamanho`.
std::string CompletaZeros(const std::string& texto, int tamanho);
// A product's line (UTF-8, without the line end) in each layout.
std::string LinhaSweda(const std::string& codigo, const std::string& descricao, double preco);
std::string LinhaGertec(const std::string& codigo, const std::string& descricao, double preco);

class TfrmExpotarTxt : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmExpotarTxt(QWidget* owner = nullptr);

    enum TLayout { tlSweda, tlGertec };

    QLineEdit* edestino;
    QPushButton* btDestino;
    QGroupBox* gbProcesso;
    QProgressBar* barra;
    QLabel* LITEM;
    QPushButton *btSweda, *btGertec;

    // Asks for the folder (a folder dialog); empty when cancelled. Replaceable in tests.
    std::function<std::string()> PedePasta;

    void btDestinoClick();
    // The steps of a button; the file written (empty when none was).
    std::string Exporta(TLayout layout);
};

}  // namespace vantre

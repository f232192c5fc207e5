#pragma once
// The Epson driver's own pieces shared by its source files: the maker's library entry points.

#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFTempo.h"
#include "ecf/drivers/epson/DAZaECFEpson.h"

namespace vantre {

struct TCodigoRetornoEpson {
    uint8_t Grupo, Codigo;
    const char* Texto;
};
extern const TCodigoRetornoEpson kCodigosRetornoEpson[];
extern const int kNumCodigosRetornoEpson;

inline constexpr const char* kBibliotecaEpson = "InterfaceEpson.dll";

// An amount as the printer's parameters take it (AddParamDouble): valor x 10^casas as a 32-bit
// integer, refused naming `campo` when it is not one.
int32_t ParamValorEpson(double valor, int casas, std::string_view campo);

struct TDAZaECFEpson::FuncoesDLL {
    TDAZaECFBiblioteca Biblioteca;
    int (*Obter_Dados_MF_MFD)(const char* inicio, const char* fim, int tipoFaixa, int documentos, int tipoArquivo,
                              int opcoes, const char* prefixo) = nullptr;
    int (*Serial_Abrir_Porta)(int baud, int porta) = nullptr;
    int (*Serial_Fechar_Porta)() = nullptr;
    int (*Send_From_FileEXX)(const char* comando, char* estado, char* resposta) = nullptr;
    int (*Obter_Arquivos_Binarios)(const char* inicio, const char* fim, int tipo, const char* arquivoMF,
                                   const char* arquivoMFD) = nullptr;
    int (*Obter_Arquivo_Binario_MF)(const char* arquivo) = nullptr;
    int (*Obter_Arquivo_Binario_MFD)(const char* arquivo) = nullptr;
    int (*Config_Habilita_EAD)(int habilita) = nullptr;
};

}  // namespace vantre

#pragma once
// The ESC/ECF command set, as several brands (Bematech, Daruma, Epson) implement it: the command
// frame, the reply with its 4-byte status block, and the Portuguese texts of the error replies.
//
// Frame sent:  SOH SEQ CMD EXT LEN(2, low byte first) params CHK, every parameter followed by
//              "|" and the whole list cut to 512 bytes; CHK = sum of SEQ..last parameter byte.
// Full reply:  SOH SEQ CMD EXT CAT RET(4) TBR(2, low first) BRS CHK, CHK = sum of SEQ..BRS.
// Short reply: 6 bytes (DC1 busy or NAK refused, then CAT and RET).
// CAT 0 is success; in a successful reply bit 0 of RET's first byte marks the last block.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"

namespace vantre {

// The brand behind the protocol; it picks the texts of the maker's own errors (category 16).
enum class TDAZaECFEscECFMarca { Desconhecida, Bematech, Daruma, Epson };

// One command. Writing CMD also sets EXT and TimeOut to 0 and empties Params.
class TDAZaECFEscECFComando {
public:
    uint8_t CMD() const { return fsCMD; }
    void SetCMD(uint8_t cmd);
    uint8_t EXT() const { return fsEXT; }
    void SetEXT(uint8_t ext) { fsEXT = ext; }
    uint8_t SEQ() const { return fsSEQ; }
    void SetSEQ(uint8_t seq) { fsSEQ = seq; }
    int TimeOut() const { return fsTimeOut; }  // seconds; the least reply time-out the command needs
    void SetTimeOut(int segundos) { fsTimeOut = segundos; }
    const std::vector<std::string>& Params() const { return fsParams; }

    // Trailing blanks removed; bytes below 20h and from 80h kept as "\xHH" and sent as the byte
    // (as is a "\xHH" written in the text). The frame cannot carry a "|" inside a parameter (it
    // would end it there and move every parameter after it): a "|", typed or as "\x7C", goes as a
    // blank. A raw command text (PreparaComando) keeps its bytes.
    void AddParamString(const std::string& AString);
    void AddParamInteger(int64_t AInteger);
    // The value times 10^Decimais, rounded at the ninth decimal place and truncated toward zero.
    // An amount that is not a finite number, is negative where `ComSinal` is false, or is beyond
    // the printer's integers is refused naming `Campo` (DAZaECFKit.h).
    void AddParamDouble(double ADouble, int Decimais, std::string_view Campo, bool ComSinal = false);
    // Tipo "D": ddmmyyyy; "H" or "T": hhnnss; anything else: ddmmyyyyhhnnss; FlagHV appended.
    void AddParamDateTime(TDateTime ADateTime, const std::string& Tipo = "D", const std::string& FlagHV = "");
    // Loads a raw command text: byte 1 CMD, byte 2 EXT, then one parameter per line.
    // Raises EDAZaECFErro on a text shorter than 7 bytes or a wrong CMD/EXT pair.
    void PreparaComando(const std::string& Texto);

    // The complete frame; EDAZaECFErro for command 255 without EXT.
    std::string Comando() const;

private:
    void AddParamBruto(const std::string& AString);
    uint8_t fsCMD = 0, fsEXT = 0, fsSEQ = 0;
    int fsTimeOut = 0;
    std::vector<std::string> fsParams;
};

// The 4-byte status block: ECF (the reason in an error reply), Fisco, SPR, Fabricante.
class TDAZaECFEscECFRET {
public:
    const std::string& RET() const { return fsRET; }
    void SetRET(const std::string& bytes);  // EDAZaECFErro "RET deve ter tamanho de 4 bytes"
    uint8_t ECF() const { return fsECF; }
    uint8_t Fisco() const { return fsFisco; }
    uint8_t SPR() const { return fsSPR; }
    uint8_t Fabricante() const { return fsFabricante; }
    void SetBytes(uint8_t ecf, uint8_t fisco, uint8_t spr, uint8_t fabricante);
    void Clear();

private:
    std::string fsRET;
    uint8_t fsECF = 0, fsFisco = 0, fsSPR = 0, fsFabricante = 0;
};

// One reply; its Params accumulate over the blocks of a multi-block reply.
class TDAZaECFEscECFResposta {
public:
    const std::string& Resposta() const { return fsResposta; }
    // Parses a reply: EDAZaECFSemResposta on a reply too short or with a wrong check byte.
    void SetResposta(const std::string& bytes);
    void Clear(bool ClearParams = false);

    uint8_t SEQ() const { return fsSEQ; }
    uint8_t CMD() const { return fsCMD; }
    uint8_t EXT() const { return fsEXT; }
    uint8_t CAT() const { return fsCAT; }
    void SetCAT(uint8_t cat) { fsCAT = cat; }
    TDAZaECFEscECFRET& RET() { return fsRET; }
    const TDAZaECFEscECFRET& RET() const { return fsRET; }
    int TBR() const { return fsTBR; }
    const std::string& BRS() const { return fsBRS; }
    void SetBRS(const std::string& brs);  // BRS and TBR, as the library variant fills them
    uint8_t CHK() const { return fsCHK; }
    std::vector<std::string>& Params() { return fsParams; }
    const std::vector<std::string>& Params() const { return fsParams; }

    // "Categoria: " CAT "-" text CR LF "Motivo: " reason ["-" text]; empty when CAT is 0.
    std::string DescreveErroResposta(TDAZaECFEscECFMarca Marca = TDAZaECFEscECFMarca::Desconhecida) const;

private:
    std::string fsResposta, fsBRS;
    uint8_t fsSEQ = 5, fsCMD = 0, fsEXT = 0, fsCAT = 0, fsCHK = 0;
    int fsTBR = 0;
    TDAZaECFEscECFRET fsRET;
    std::vector<std::string> fsParams;
};

// The Epson library form of the exchange: the command as CMD in 2 upper-case hexadecimal digits
// + "|" + every parameter followed by "|" (EXT and SEQ not sent, every NUL written "[NULL]"), and
// the reply "CAT|ECF|Fisco|SPR|Fabricante|data", parsed into `Resposta` (parameters from the
// sixth piece on); fewer than five pieces raise EDAZaECFCMDInvalido.
std::string TextoComandoEpsonDLL(const TDAZaECFEscECFComando& Comando);
void LeRespostaEpsonDLL(const std::string& Texto, TDAZaECFEscECFResposta& Resposta);

// The texts of a category and of a reason within it ("" when the table has none).
std::string DescricaoCategoriaEscECF(int Categoria);
std::string DescricaoMotivoEscECF(int Categoria, int Motivo, TDAZaECFEscECFMarca Marca, uint8_t SPR);

}  // namespace vantre

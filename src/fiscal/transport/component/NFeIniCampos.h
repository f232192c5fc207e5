#pragma once
// The engine of the NF-e's INI form (inside the component only): a section's table of fields,
// and the writer and reader that walk it. A row names the key the writer writes, the keys the
// reader tries in turn, the value's format, the model field, the reader's default and the rules
// of either side; the section code around the tables says when a section is written or read and
// how repeated groups are numbered.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "fiscal/model/IniValores.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/transport/component/NFeIni.h"

namespace vantre::nfeini {

enum class Formato : uint8_t {
    Texto,
    Inteiro,       // decimal or 0x..; the reader's default otherwise
    Estrito,       // decimal, or the read fails
    Numero,        // a currency value: four decimals, half to even
    Double,        // a number taken as read
    Data,          // dd/mm/yyyy
    DataHora,      // dd/mm/yyyy hh:nn:ss, no time at midnight
    DataHoraFixa,  // dd/mm/yyyy hh:nn:ss always
    Codigo,        // the code of an M1 table
};

// Row rules.
enum : uint8_t {
    kNaoLido = 1,        // the reader leaves the field alone
    kSoPreenchido = 2,   // set only when the value read is not empty
    kIlegivelZero = 4,   // a number that does not read is 0, not the default
};

// The keys the reader tries, in order (at most four).
struct Chaves {
    std::array<std::string_view, 4> Itens{};
    uint8_t Total = 0;
    constexpr Chaves() = default;
    constexpr Chaves(std::initializer_list<std::string_view> l) {
        for (std::string_view k : l)
            if (Total < Itens.size()) Itens[Total++] = k;
    }
    std::span<const std::string_view> Span() const { return {Itens.data(), Total}; }
};

// The document's values a row may need besides its own object.
struct Contexto {
    const TContextoIniNFe& Config;
    double Versao = 0;  // the document's layout version
    int Numero = 0;     // the number of the element being read
};

// A code field: its code text, and storing a code (false when the text is no code of the table).
template <class T>
struct CodigoDe {
    std::string (*Texto)(const T&);
    bool (*Gravar)(T&, std::string_view);
};

template <class T>
using Acesso = std::variant<std::string& (*)(T&), int& (*)(T&), double& (*)(T&), TDateTime& (*)(T&), CodigoDe<T>>;

template <class T>
struct Campo {
    std::string_view Chave;  // written under this key; empty: not written
    Chaves Leitura;          // the reader's keys; none: Chave alone
    Formato Tipo;
    Acesso<T> Ref;
    std::string_view Padrao = {};                            // the reader's default, as text
    uint8_t Regras = 0;
    bool (*Escrever)(const T&, const Contexto&) = nullptr;  // written only when it holds
    void (*PadraoDe)(T&, const Contexto&) = nullptr;        // a default taken from elsewhere
    bool (*LerSe)(const T&) = nullptr;                      // read only when it holds
};

// Row builders' shorthands; `O` is the table's object type where they are used.
#define NFEINI_REF(campo) [](O& o) -> auto& { return o.campo; }
#define NFEINI_COD(Nome, campo)                                                                 \
    CodigoDe<O> {                                                                                \
        [](const O& o) { return Nome##ToStr(o.campo); }, [](O& o, std::string_view s) {          \
            bool ok = false;                                                                     \
            o.campo = StrTo##Nome(ok, s);                                                        \
            return ok;                                                                           \
        }                                                                                        \
    }

// A number and a text under their own names, with no alias.
#define NFEINI_NUM(chave, campo) {chave, {}, Formato::Numero, NFEINI_REF(campo)}
#define NFEINI_TXT(chave, campo) {chave, {}, Formato::Texto, NFEINI_REF(campo)}

// ---- Numbers of the sections -------------------------------------------------------------------

// The zero-padded number of an element.
inline std::string Num(int n, int largura) { return InteiroComZeros(n, largura); }
// The largest number a width carries.
constexpr int Maximo(int largura) { return largura == 1 ? 9 : largura == 2 ? 99 : 999; }

// The section the reader takes: `nome` when it exists, else `alternativa`.
inline std::string SecaoOu(const TIniValores& v, const std::string& nome, const std::string& alternativa) {
    return v.Ini().SectionExists(nome) ? nome : alternativa;
}

// ---- Writing ------------------------------------------------------------------------------------

template <class T>
std::string TextoDoCampo(const Campo<T>& c, const T& objeto) {
    T& o = const_cast<T&>(objeto);  // the accessors hand out references; nothing is changed
    switch (c.Ref.index()) {
        case 0: return std::get<0>(c.Ref)(o);
        case 1: return IntToStr(std::get<1>(c.Ref)(o));
        case 2: return IniNumeroTexto(std::get<2>(c.Ref)(o));
        case 3: {
            const TDateTime d = std::get<3>(c.Ref)(o);
            if (c.Tipo == Formato::Data) return IniDataTexto(d);
            if (c.Tipo == Formato::DataHoraFixa) return IniDataHoraFixaTexto(d);
            return IniDataHoraTexto(d);
        }
        default: return std::get<4>(c.Ref).Texto(o);
    }
}

template <class T>
void Escrever(TMemIniFile& ini, const std::string& secao, const T& objeto, std::span<const Campo<T>> campos,
              const Contexto& ctx) {
    for (const Campo<T>& c : campos) {
        if (c.Chave.empty() || (c.Escrever && !c.Escrever(objeto, ctx))) continue;
        ini.WriteString(secao, c.Chave, TextoDoCampo(c, objeto));
    }
}

// ---- Reading ------------------------------------------------------------------------------------

template <class T>
void LerCampo(const TIniValores& v, std::string_view secao, T& o, const Campo<T>& c, const Contexto& ctx) {
    const std::string_view unica[] = {c.Chave};
    const std::span<const std::string_view> chaves = c.Leitura.Total ? c.Leitura.Span() : std::span(unica);
    switch (c.Ref.index()) {
        case 0: {  // text
            const std::string* valor = v.Primeiro(secao, chaves);
            std::string& campo = std::get<0>(c.Ref)(o);
            if (c.Regras & kSoPreenchido) {
                if (valor && !valor->empty()) campo = *valor;
            } else if (valor) {
                campo = *valor;
            } else if (c.PadraoDe) {
                c.PadraoDe(o, ctx);
            } else {
                campo = std::string(c.Padrao);
            }
            return;
        }
        case 1: {  // integers
            int& campo = std::get<1>(c.Ref)(o);
            if (c.Tipo == Formato::Estrito) {
                const std::string* valor = v.Primeiro(secao, chaves);
                campo = IniInteiroEstrito(valor ? std::string_view(*valor) : std::string_view());
                return;
            }
            // The first key whose value is an integer wins.
            for (std::string_view chave : chaves) {
                int n = 0;
                const std::string* valor = v.Ini().FindValue(secao, chave);
                if (valor && IniTryInteiro(*valor, n)) {
                    campo = n;
                    return;
                }
            }
            if (c.PadraoDe)
                c.PadraoDe(o, ctx);
            else
                campo = StrToIntDef(c.Padrao, 0);
            return;
        }
        case 2: {  // numbers
            double& campo = std::get<2>(c.Ref)(o);
            const std::string* valor = v.Primeiro(secao, chaves);
            double n = 0;
            const bool vazio = !valor || valor->empty();  // the store keeps values trimmed
            if (!vazio && IniTryNumero(*valor, n)) {
                campo = c.Tipo == Formato::Numero ? RoundHalfEven(n, 4) : n;
            } else if (!vazio && (c.Regras & kIlegivelZero)) {
                campo = 0;
            } else if (c.PadraoDe) {
                c.PadraoDe(o, ctx);
            } else {
                double padrao = 0;
                campo = IniTryNumero(c.Padrao, padrao) ? padrao : 0;
            }
            return;
        }
        case 3: {  // dates
            const std::string* valor = v.Primeiro(secao, chaves);
            std::get<3>(c.Ref)(o) = IniDataHora(valor ? std::string_view(*valor) : std::string_view("0"));
            return;
        }
        default: {  // codes
            const std::string* valor = v.Primeiro(secao, chaves);
            if (valor)
                std::get<4>(c.Ref).Gravar(o, *valor);
            else if (c.PadraoDe)
                c.PadraoDe(o, ctx);
            else
                std::get<4>(c.Ref).Gravar(o, c.Padrao);
            return;
        }
    }
}

template <class T>
void Ler(const TIniValores& v, std::string_view secao, T& objeto, std::span<const Campo<T>> campos,
         const Contexto& ctx) {
    for (const Campo<T>& c : campos) {
        if ((c.Regras & kNaoLido) || (c.LerSe && !c.LerSe(objeto))) continue;
        LerCampo(v, secao, objeto, c, ctx);
    }
}

// ---- The sections of the items and of the closing groups (their own units) ---------------------

void EscreverItem(TMemIniFile& ini, const TDetCollectionItem& det, int n, const Contexto& ctx);
// Appends the items of the text to the document.
void LerItens(const TIniValores& v, TNFe& nfe, const Contexto& ctx);

void EscreverTotais(TMemIniFile& ini, const TNFe& nfe, const Contexto& ctx);   // Total .. Transportador
void EscreverTransporte(TMemIniFile& ini, const TNFe& nfe, const Contexto& ctx);  // trailers .. payments
void EscreverFechamento(TMemIniFile& ini, const TNFe& nfe, const Contexto& ctx);  // DadosAdicionais .. deduc
void EscreverProtocolo(TMemIniFile& ini, const TNFe& nfe, const Contexto& ctx);   // procNFe
void LerTotais(const TIniValores& v, TNFe& nfe, const Contexto& ctx);             // Total .. payments
void LerFechamento(const TIniValores& v, TNFe& nfe, const Contexto& ctx);         // DadosAdicionais .. deduc

}  // namespace vantre::nfeini

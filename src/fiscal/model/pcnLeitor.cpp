#include "fiscal/model/pcnLeitor.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/model/IndiceXml.h"
#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

namespace {

// The first `alvo` in `texto` from `de` on. The C library's substring search goes byte by byte
// through XML text, where every other character is a "<"; sixteen places are looked at at once
// for the first and the last character of `alvo`, and only the places holding both compared.
size_t Procura(std::string_view texto, std::string_view alvo, size_t de = 0) {
    if (de > texto.size()) return std::string_view::npos;
    const size_t m = alvo.size();
#if defined(__SSE2__)
    if (m >= 2 && texto.size() - de >= m) {
        const char* base = texto.data();
        const size_t ultimo = texto.size() - m;  // the last place `alvo` can start
        const __m128i primeiro = _mm_set1_epi8(alvo[0]);
        const __m128i derradeiro = _mm_set1_epi8(alvo[m - 1]);
        size_t i = de;
        for (; i + 16 <= ultimo + 1; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i + m - 1));
            unsigned mascara = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, primeiro), _mm_cmpeq_epi8(b, derradeiro))));
            for (; mascara != 0; mascara &= mascara - 1) {
                const size_t p = i + size_t(__builtin_ctz(mascara));
                if (std::memcmp(base + p + 1, alvo.data() + 1, m - 2) == 0) return p;
            }
        }
        for (; i <= ultimo; ++i)
            if (base[i] == alvo[0] && std::memcmp(base + i + 1, alvo.data() + 1, m - 1) == 0) return i;
        return std::string_view::npos;
    }
#endif
    const void* p = memmem(texto.data() + de, texto.size() - de, alvo.data(), alvo.size());
    return p ? size_t(static_cast<const char*>(p) - texto.data()) : std::string_view::npos;
}

int Numero(const std::string& s) { return StrToInt(s); }

[[noreturn]] void SemLeitura(std::string_view tag, std::string_view conteudo);
// A field's trimmed text converted by its kind; none for a kind with no reading.
std::optional<Variant> CampoConvertido(TpcnTipoCampo Tipo, std::string_view conteudo, bool FloatIsIntString);

// A tag's name trimmed, in ASCII capitals, in a buffer of the caller's (names of up to 64 bytes).
struct NomeMaiusculo {
    char texto[64];
    size_t tamanho = 0;
    bool cabe = true;
    explicit NomeMaiusculo(std::string_view s) {
        const std::string_view nome = TrimView(s);
        cabe = nome.size() <= sizeof texto;
        tamanho = cabe ? nome.size() : 0;
        for (size_t k = 0; k < tamanho; ++k) {
            const char c = nome[k];
            texto[k] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        }
    }
    std::string_view Nome() const { return {texto, tamanho}; }
};

// The tag `abertura` + `nome` + ">" ("<" or "</" for a start or an end tag).
std::string Marcacao(std::string_view abertura, std::string_view nome) {
    std::string r;
    r.reserve(abertura.size() + nome.size() + 1);
    r.append(abertura).append(nome) += '>';
    return r;
}

int NumeroOuZero(const std::string& s) { return StrToIntDef(s, 0); }

// Digits with at most a leading minus sign, short enough not to overflow: read as they stand.
bool InteiroSimples(std::string_view s, int64_t& v) {
    if (s.empty() || s.size() > 18) return false;
    const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
    return erro == std::errc() && fim == s.data() + s.size();
}

// A decimal with a point, a leading plus sign allowed; 0 for anything else.
double DecimalComPonto(std::string_view s) {
    const char* ini = s.data();
    const char* fimTexto = ini + s.size();
    if (ini != fimTexto && *ini == '+') ++ini;
    double v = 0;
    const auto [fim, erro] = std::from_chars(ini, fimTexto, v);
    if (erro != std::errc() || fim != fimTexto) return 0;
    return v;
}

double LerDecimal(std::string_view texto, bool inteiroComCasas, int casas) {
    const std::string_view aparado = TrimView(texto);
    // The usual form, digits with one point at most and no comma, read in place.
    if (!inteiroComCasas && aparado.find(',') == std::string_view::npos &&
        std::count(aparado.begin(), aparado.end(), '.') <= 1)
        return DecimalComPonto(aparado);
    std::string s(aparado);
    if (inteiroComCasas) {
        if (s.size() < size_t(casas)) s.insert(0, size_t(casas) - s.size(), '0');
        s.insert(s.size() - size_t(casas), ".");
    } else {
        auto separadores = [&] {
            size_t n = 0;
            for (char c : s) n += (c == '.' || c == ',');
            return n;
        };
        while (separadores() > 1) s.erase(s.find_first_of(".,"), 1);
        if (const size_t p = s.find(','); p != std::string::npos) s[p] = '.';
    }
    return DecimalComPonto(s);
}

}  // namespace

TLeitor::TLeitor()
    : FNivel(kNiveis), FContinuaEstrita(kNiveis), FFaixa(kNiveis), FGeracao(kNiveis, 0), FContinua(kNiveis) {}

TLeitor::~TLeitor() = default;

std::string& TLeitor::NivelRef(int n) {
    if (n < 0 || n >= kNiveis) throw ELeitorErro("Nível " + IntToStr(n) + " fora da lista de níveis do leitor (0 a 10).");
    return FNivel[size_t(n)];
}

const std::string& TLeitor::Nivel(int n) const {
    if (n < 0 || n >= kNiveis) throw ELeitorErro("Nível " + IntToStr(n) + " fora da lista de níveis do leitor (0 a 10).");
    return n == 0 ? Arquivo : FNivel[size_t(n)];
}

namespace {
std::string Decodificar(std::string texto) {
    if (texto.starts_with("\xEF\xBB\xBF")) return texto.substr(3);
    if (texto.starts_with("\xFF\xFE")) return FromCodePage(std::string_view(texto).substr(2), "UTF-16LE");
    if (texto.starts_with("\xFE\xFF")) return FromCodePage(std::string_view(texto).substr(2), "UTF-16BE");
    return DecodeText(texto);
}
}  // namespace

std::string TextoDoArquivo(const std::string& CaminhoArquivo) {
    std::ifstream f(CaminhoArquivo, std::ios::binary);
    if (!f) throw EInOutError("Não foi possível abrir o arquivo \"" + CaminhoArquivo + "\".");
    std::ostringstream bytes;
    bytes << f.rdbuf();
    return Decodificar(bytes.str());
}

bool TLeitor::CarregarArquivo(const std::string& CaminhoArquivo) {
    CarregarXML(TextoDoArquivo(CaminhoArquivo));
    return true;
}

bool TLeitor::CarregarArquivo(std::istream& Stream) {
    std::ostringstream s;
    s << Stream.rdbuf();
    CarregarXML(Decodificar(s.str()));
    return true;
}

void TLeitor::CarregarXML(std::string_view XML) {
    // A strict reader reads by the index: made by the parse as it writes the normal form.
    std::shared_ptr<TIndiceXml> indice = Estrito ? std::make_shared<TIndiceXml>(NamespaceLido, XML.size()) : nullptr;
    TXmlNormal normal = indice ? NormalizarXml(XML, *indice) : NormalizarXml(XML);
    FRaiz = std::move(normal.Raiz);
    // Besides Arquivo, the normal form is kept once: in the index when one was made (copied to
    // Arquivo into the room it has, mostly that of the text just parsed), else in FNormal.
    if (indice) {
        Arquivo.assign(indice->Texto());
        FNormal.clear();
        FIndiceArquivo = std::move(indice);
        FSerieDoNormal = FIndiceArquivo->Serie();
    } else {
        Arquivo = std::move(normal.Texto);
        FNormal = Arquivo;
        FSerieDoNormal = 0;
    }
}

void TLeitor::NormalizarArquivo() {
    const bool noIndice = FSerieDoNormal != 0 && FIndiceArquivo && FIndiceArquivo->Serie() == FSerieDoNormal;
    const std::string& normal = noIndice ? FIndiceArquivo->Texto() : FNormal;
    if (Arquivo != normal || normal.empty()) CarregarXML(Arquivo);
}

std::string TLeitor::rExtrai(int nivel, std::string_view TagInicio, std::string_view TagFim, int item) {
    return Estrito ? rExtraiEstrito(nivel, TagInicio, TagFim, item) : rExtraiTexto(nivel, TagInicio, TagFim, item);
}

Variant TLeitor::rCampo(TpcnTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada) {
    return Estrito ? rCampoEstrito(Tipo, TAG, TAGparada) : rCampoTexto(Tipo, TAG, TAGparada);
}

bool TLeitor::IndiceServe(const std::shared_ptr<const TIndiceXml>& indice, const std::string& texto) const {
    return indice && indice->Namespace() == NamespaceLido && indice->Texto() == texto;
}

bool TLeitor::FaixaServe(const Faixa& r, const std::string& texto) const {
    return r.Indice && r.Indice->Namespace() == NamespaceLido && r.Ate - r.De == texto.size() &&
           std::memcmp(r.Indice->Texto().data() + r.De, texto.data(), texto.size()) == 0;
}

TLeitor::Faixa TLeitor::FaixaDe(const std::string& texto, const Faixa& registrada) {
    if (FaixaServe(registrada, texto)) return registrada;
    const uint32_t tamanho = uint32_t(texto.size());
    if (IndiceServe(FIndiceArquivo, texto)) return {FIndiceArquivo, 0, tamanho};
    if (!IndiceServe(FIndiceAvulso, texto)) FIndiceAvulso = std::make_shared<const TIndiceXml>(texto, NamespaceLido);
    return {FIndiceAvulso, 0, tamanho};
}

std::string TLeitor::rExtraiEstrito(int nivel, std::string_view TagInicio, std::string_view TagFim, int item) {
    const std::string_view inicio = TrimView(TagInicio);
    const std::string_view nome = inicio.substr(0, inicio.find(' '));
    const std::string_view fimTag = TrimView(TagFim).empty() ? nome : TrimView(TagFim);
    std::string& destino = NivelRef(nivel);
    if (nivel < 1) Nivel(nivel - 1);  // level 0 is the document itself: refused as the text reads refuse it
    Faixa fonte;
    if (nivel == 1) {
        if (!IndiceServe(FIndiceArquivo, Arquivo)) FIndiceArquivo = std::make_shared<const TIndiceXml>(Arquivo, NamespaceLido);
        fonte = {FIndiceArquivo, 0, uint32_t(Arquivo.size())};
    } else {
        // A level's text changes only here: its place in the index holds while it is recorded.
        const Faixa& anterior = FFaixa[size_t(nivel - 1)];
        fonte = anterior.Indice && anterior.Indice->Namespace() == NamespaceLido ? anterior
                                                                                  : FaixaDe(Nivel(nivel - 1), Faixa{});
    }
    if (!fonte.Indice->Valido() || fimTag != nome) return rExtraiTexto(nivel, TagInicio, TagFim, item);
    Grupo.clear();
    const TNomeLido nomeLido(nome);
    if (!ExtraiEm(fonte, nivel, inicio, nomeLido, item, ListaDe(*fonte.Indice, nomeLido))) return "";
    const Faixa& achado = FFaixa[size_t(nivel)];
    destino.assign(std::string_view(achado.Indice->Texto()).substr(achado.De, achado.Ate - achado.De));
    Grupo = destino;
    return destino;
}

size_t TLeitor::PrimeiroDaLista(const TIndiceXml& indice, int32_t n, uint32_t de) {
    const TListaNome lista = indice.Lista(n);
    if (FSerieDasDicas != indice.Serie()) {
        FDicas.assign(indice.NumeroDeListas(), 0);
        FSerieDasDicas = indice.Serie();
    }
    // Groups are read in document order: the next of a name mostly follows the one found last.
    size_t k = FDicas[size_t(n)];
    if (k < lista.size() && lista[k].Inicio < de) {
        for (int passos = 0; k < lista.size() && lista[k].Inicio < de; ++k)
            if (++passos > 8) return TIndiceXml::PrimeiroDesde(lista, de);
        return k;
    }
    return TIndiceXml::PrimeiroDesde(lista, de);
}

bool TLeitor::ExtraiEm(const Faixa& fonte, int nivel, std::string_view inicio, const TNomeLido& nomeLido, int item,
                       int32_t n) {
    const size_t espaco = inicio.find(' ');
    const std::string_view nome = nomeLido.Nome;
    const TIndiceXml& indice = *fonte.Indice;
    if (n < 0) return false;
    const TListaNome lista = indice.Lista(n);
    const auto& elementos = indice.Elementos();
    const std::string_view texto = indice.Texto();
    int achados = 0;
    size_t k;
    ContinuacaoEstrita& c = FContinuaEstrita[size_t(nivel)];
    if (item > 1 && c.Item == item - 1 && c.Indice == fonte.Indice && c.De == fonte.De && c.Ate == fonte.Ate &&
        c.Inicio == inicio) {
        achados = c.Item;
        k = c.Posicao + 1;
    } else {
        k = PrimeiroDaLista(indice, n, fonte.De);
    }
    for (; k < lista.size(); ++k) {
        if (lista[k].Inicio >= fonte.Ate) break;
        const TElementoIndice& e = elementos[lista[k].Elemento];
        if (e.Fim > fonte.Ate || indice.Nome(e) != nome) continue;
        // A start given with its attributes ("det nItem=\"1\"") is matched as written.
        if (espaco != std::string::npos) {
            const std::string_view abertura = texto.substr(e.Inicio + 1);
            if (!abertura.starts_with(inicio) || abertura.size() <= inicio.size()) continue;
            const char depois = abertura[inicio.size()];
            if (depois != '>' && depois != ' ' && depois != '/') continue;
        }
        if (++achados < item) continue;
        // The index held already is not taken again (each taking counts its users).
        auto toma = [&](std::shared_ptr<const TIndiceXml>& p) {
            if (p != fonte.Indice) p = fonte.Indice;
        };
        toma(c.Indice);
        c.De = fonte.De;
        c.Ate = fonte.Ate;
        if (c.Inicio != inicio) c.Inicio.assign(inicio);
        c.Item = item;
        c.Posicao = k;
        if (FSerieDasDicas == indice.Serie()) FDicas[size_t(n)] = uint32_t(k);
        Faixa& destino = FFaixa[size_t(nivel)];
        toma(destino.Indice);
        destino.De = e.Inicio;
        destino.Ate = e.Fim;
        destino.Elemento = int32_t(lista[k].Elemento);
        ++FGeracao[size_t(nivel)];
        toma(FFaixaGrupo.Indice);
        FFaixaGrupo.De = e.Inicio;
        FFaixaGrupo.Ate = e.Fim;
        FFaixaGrupo.Elemento = destino.Elemento;
        FMapaDoGrupo = false;
        return true;
    }
    return false;
}

void TLeitor::LerTrecho(size_t De, size_t Ate) {
    if (!IndiceServe(FIndiceArquivo, Arquivo)) FIndiceArquivo = std::make_shared<const TIndiceXml>(Arquivo, NamespaceLido);
    Ate = std::min(Ate, Arquivo.size());
    De = std::min(De, Ate);
    FFaixa[0] = {FIndiceArquivo, uint32_t(De), uint32_t(Ate)};
    FFaixaGrupo = FFaixa[0];
    FMapaDoGrupo = false;
    FGrupoEmTexto = !FIndiceArquivo->Valido();
    if (FGrupoEmTexto) Grupo = Arquivo.substr(De, Ate - De);
}

bool TLeitor::ExtraiGrupo(int nivel, const TNomeLido& TagInicio, int item) {
    FMapaDoGrupo = false;
    if (nivel < 1 || nivel >= kNiveis) {  // refused as rExtrai refuses it
        NivelRef(nivel);
        Nivel(nivel - 1);
    }
    // A level read by place is a place in the index LerTrecho took, of the namespace read then.
    const Faixa& anterior = FFaixa[size_t(nivel - 1)];
    const Faixa* fonte = &anterior;
    Faixa avulsa;
    if (!anterior.Indice) {
        avulsa = FaixaDe(Nivel(nivel - 1), Faixa{});
        fonte = &avulsa;
    }
    // Only a text whose tags do not pair up has no index to read by; the normal form always has.
    FGrupoEmTexto = !fonte->Indice->Valido();
    if (FGrupoEmTexto) return !rExtraiTexto(nivel, TagInicio.Nome, "", item).empty();
    std::optional<TNomeLido> semAtributos;
    if (TagInicio.Espaco != std::string_view::npos) semAtributos.emplace(TagInicio.Nome.substr(0, TagInicio.Espaco));
    const TNomeLido& nome = semAtributos ? *semAtributos : TagInicio;
    // A name the text does not hold (most of the groups an item may have) ends here.
    const int32_t n = ListaDe(*fonte->Indice, nome);
    if (n >= 0 && ExtraiEm(*fonte, nivel, TagInicio.Nome, nome, item, n)) return true;
    // None found: the current group is an empty place of the same text.
    FFaixaGrupo.De = FFaixaGrupo.Ate = 0;
    FFaixaGrupo.Elemento = -1;
    return false;
}

std::string_view TLeitor::ConteudoDoGrupoLido(const TNomeLido& TAG) {
    if (FGrupoEmTexto) {
        FConteudo = rCampo(tcEsp, TAG.Nome).AsString();
        return FConteudo;
    }
    return ConteudoEm(FFaixaGrupo, TAG, {});
}

std::string_view TLeitor::TextoDoGrupo() const {
    if (FGrupoEmTexto) return Grupo;
    if (!FFaixaGrupo.Indice) return {};
    return std::string_view(FFaixaGrupo.Indice->Texto()).substr(FFaixaGrupo.De, FFaixaGrupo.Ate - FFaixaGrupo.De);
}

Variant TLeitor::rCampoEstrito(TpcnTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada) {
    const NomeMaiusculo nome(TAG);
    if (!nome.cabe) return rCampoTexto(Tipo, TAG, TAGparada);
    if (!FaixaServe(FFaixaGrupo, Grupo)) {
        FFaixaGrupo = FaixaDe(Grupo, FFaixaGrupo);
        FMapaDoGrupo = false;
    }
    if (!FFaixaGrupo.Indice->Valido()) return rCampoTexto(Tipo, TAG, TAGparada);
    return ConverterCampoLido(Tipo, ConteudoEm(FFaixaGrupo, TNomeLido(nome.Nome()), TAGparada), FloatIsIntString,
                              nome.Nome());
}

int32_t TLeitor::ListaProcurada(const TIndiceXml& indice, const TNomeLido& nome) {
    // The same name asked for again (a reader's own literal, at the same place) is not looked up.
    if (!nome.Literal) return indice.NumeroDaLista(nome);
    // Two places for each hash, so that two names of one hash do not push each other out.
    if (FNomes.empty()) FNomes.resize(512);
    NomeEmCache* par = &FNomes[(size_t(nome.Hash) & (FNomes.size() / 2 - 1)) * 2];
    auto guarda = [&](const NomeEmCache& c) {
        return c.Dados == nome.Nome.data() && c.Tamanho == nome.Nome.size() && c.Serie == indice.Serie();
    };
    if (guarda(par[0])) return par[0].Lista;
    if (guarda(par[1])) return par[1].Lista;
    par[1] = par[0];
    par[0] = {nome.Nome.data(), indice.Serie(), uint32_t(nome.Nome.size()), indice.NumeroDaLista(nome)};
    return par[0].Lista;
}

std::string_view TLeitor::ConteudoEm(const Faixa& grupo, const TNomeLido& nome, std::string_view TAGparada) {
    if (!grupo.Indice || grupo.De == grupo.Ate) return {};  // no group: nothing in it
    const TIndiceXml& indice = *grupo.Indice;
    const std::string_view tag = nome.Nome;
    const auto& elementos = indice.Elementos();
    // The first element so named that lies whole in the group: its place in its name's list
    // (npos for none).
    constexpr size_t nenhum = std::string_view::npos;
    auto primeiro = [&](const TNomeLido& procurado, TListaNome& lista) -> size_t {
        const int32_t n = ListaDe(indice, procurado);
        if (n < 0) return nenhum;
        lista = indice.Lista(n);
        for (size_t k = TIndiceXml::PrimeiroDesde(lista, grupo.De); k < lista.size(); ++k) {
            if (lista[k].Inicio >= grupo.Ate) break;
            if (elementos[lista[k].Elemento].Fim <= grupo.Ate) return k;
        }
        return nenhum;
    };
    auto repetido = [&](const TElementoIndice& e) {
        const std::string onde = e.Pai >= 0 ? "em <" + std::string(indice.Nome(elementos[size_t(e.Pai)])) + ">"
                                            : "no grupo lido";
        return ELeitorErro("O elemento <" + std::string(indice.Nome(e)) + "> aparece mais de uma vez " + onde + ".");
    };
    std::string_view conteudo;
    TListaNome lista;
    const MapaDoGrupo& m = FMapa;
    const bool mesmoMapa = m.Indice == grupo.Indice && m.De == grupo.De && m.Ate == grupo.Ate;
    if (TAGparada.empty() && (mesmoMapa ? !m.Grande : MapaServe(grupo))) {
        // A name the group lacks costs a look at its signature, or at its list's mark.
        FMapaDoGrupo = true;
        const int32_t n = tag.empty() || (FMapa.Assinatura & nome.Bit) == 0
                              ? -1
                              : ListaDe(indice, nome);
        if (n >= 0 && FMapa.Marca[size_t(n)] == FMapa.Geracao) {
            const TElementoIndice& e = elementos[FMapa.Primeiro[size_t(n)]];
            if (FMapa.Repetido[size_t(n)] >= 0) throw repetido(e);
            conteudo = TrimView(indice.Conteudo(e));
        }
    } else if (const size_t k = primeiro(nome, lista); k != nenhum) {
        const TElementoIndice& e = elementos[lista[k].Elemento];
        TListaNome listaParada;
        const size_t p = TAGparada.empty() ? nenhum : primeiro(TNomeLido(NomeMaiusculo(TAGparada).Nome()), listaParada);
        // A field after the stop tag is not read.
        if (p == nenhum || listaParada[p].Inicio >= e.Inicio) {
            const uint32_t limite = e.Pai >= 0 ? std::min(elementos[size_t(e.Pai)].Fim, grupo.Ate) : grupo.Ate;
            for (size_t j = k + 1; j < lista.size() && lista[j].Inicio < limite; ++j)
                if (elementos[lista[j].Elemento].Pai == e.Pai) throw repetido(e);
            conteudo = TrimView(indice.Conteudo(e));
        }
    }
    if (SemQuebrasDeLinha && indice.TemQuebras() && conteudo.find('\n') != std::string_view::npos) {
        FSemQuebras = StringReplaceAll(StringReplaceAll(std::string(conteudo), "\r\n", ""), "\n", "");
        return TrimView(FSemQuebras);
    }
    return conteudo;
}

bool TLeitor::MapaServe(const Faixa& grupo) {
    MapaDoGrupo& m = FMapa;
    if (m.Indice == grupo.Indice && m.De == grupo.De && m.Ate == grupo.Ate) return !m.Grande;
    const TIndiceXml& indice = *grupo.Indice;
    // A group's first field is read by its name: many groups are read for one field (an item for
    // its additional text, its taxes for their total), and the walk pays from the second on.
    if (m.VistoSerie != indice.Serie() || m.VistoDe != grupo.De || m.VistoAte != grupo.Ate) {
        m.VistoSerie = indice.Serie();
        m.VistoDe = grupo.De;
        m.VistoAte = grupo.Ate;
        return false;
    }
    if (m.Indice != grupo.Indice) {
        m.Marca.assign(indice.NumeroDeListas(), 0);
        m.Primeiro.resize(indice.NumeroDeListas());
        m.Repetido.resize(indice.NumeroDeListas());
        m.Geracao = 0;
    }
    m.Indice = grupo.Indice;
    m.De = grupo.De;
    m.Ate = grupo.Ate;
    if (++m.Geracao == 0) {
        std::fill(m.Marca.begin(), m.Marca.end(), 0);
        m.Geracao = 1;
    }
    // An item's group holds some tens of elements; a whole document is read name by name.
    constexpr size_t kElementosDoMapa = 256;
    const auto& elementos = indice.Elementos();
    size_t j = grupo.Elemento >= 0
                   ? size_t(grupo.Elemento)
                   : size_t(std::lower_bound(elementos.begin(), elementos.end(), grupo.De,
                                             [](const TElementoIndice& e, uint32_t de) { return e.Inicio < de; }) -
                            elementos.begin());
    m.Grande = false;
    m.Assinatura = 0;
    for (size_t vistos = 0; j < elementos.size() && elementos[j].Inicio < grupo.Ate; ++j) {
        if (++vistos > kElementosDoMapa) {
            m.Grande = true;
            return false;
        }
        const TElementoIndice& e = elementos[j];
        if (e.Lista < 0 || e.Fim > grupo.Ate) continue;
        const size_t n = size_t(e.Lista);
        m.Assinatura |= indice.BitDaLista(e.Lista);
        if (m.Marca[n] != m.Geracao) {
            m.Marca[n] = m.Geracao;
            m.Primeiro[n] = uint32_t(j);
            m.Repetido[n] = -1;
        } else if (m.Repetido[n] < 0 && elementos[m.Primeiro[n]].Pai == e.Pai) {
            m.Repetido[n] = int32_t(j);
        }
    }
    return true;
}

std::string TLeitor::rExtraiTexto(int nivel, std::string_view TagInicio, std::string_view TagFim, int item) {
    const std::string inicio = Trim(TagInicio);
    const std::string fimTag = Trim(TagFim).empty() ? inicio : Trim(TagFim);
    std::string& destino = NivelRef(nivel);
    if (nivel == 1 && Arquivo != FArquivoVisto) {
        FArquivoVisto = Arquivo;
        ++FGeracao[0];
    }
    // Level 0 is always Arquivo; the text is searched in place, never copied.
    const std::string_view fonte = Nivel(nivel - 1);
    std::string_view texto = fonte;
    Grupo.clear();

    const std::string fecha = "</" + fimTag + ">";
    Continuacao& c = FContinua[size_t(nivel)];
    const uint64_t geracao = FGeracao[size_t(nivel - 1)];
    if (item > 1 && c.GeracaoFonte == geracao && c.TagFim == fimTag && c.Item == item - 1 && c.Posicao <= fonte.size()) {
        texto.remove_prefix(c.Posicao);
    } else {
        for (int i = 1; i < item; ++i) {
            const size_t p = Procura(texto, fecha);
            if (p == std::string_view::npos) return "";  // fewer groups than asked for
            texto.remove_prefix(p + fecha.size());
        }
    }
    const size_t base = fonte.size() - texto.size();
    c = Continuacao{};

    size_t pFim = Procura(texto, fecha);
    size_t tamanhoFim = fecha.size();
    if (pFim == std::string_view::npos) {
        const std::string fechaNs = "</" + fimTag + ":";
        pFim = Procura(texto, fechaNs);
        tamanhoFim = fechaNs.size();
    } else {
        c = Continuacao{geracao, fimTag, item, base + pFim + fecha.size()};
    }
    if (pFim == std::string_view::npos) return "";
    texto = texto.substr(0, pFim + tamanhoFim);

    size_t pIni = Procura(texto, "<" + inicio + ">");
    if (pIni == std::string_view::npos) pIni = Procura(texto, "<" + inicio + " ");
    if (pIni == std::string_view::npos) pIni = Procura(texto, "<" + inicio + ":");
    if (pIni == std::string_view::npos) return "";

    texto.remove_prefix(pIni);
    while (!texto.empty() && static_cast<unsigned char>(texto.back()) <= ' ') texto.remove_suffix(1);
    destino.assign(texto);
    FFaixa[size_t(nivel)] = Faixa{};
    ++FGeracao[size_t(nivel)];
    Grupo = destino;
    return destino;
}

const std::string& TLeitor::GrupoMaiusculo() {
    if (Grupo != FGrupoVisto) {
        FGrupoVisto = Grupo;
        FGrupoMaiusculo = UpperCase(Grupo);
    }
    return FGrupoMaiusculo;
}

Variant TLeitor::rCampoTexto(TpcnTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada) {
    const NomeMaiusculo curto(TAG);
    const std::string longo = curto.cabe ? std::string() : UpperCase(Trim(TAG));
    const std::string_view tag = curto.cabe ? curto.Nome() : std::string_view(longo);
    const std::string& grupo = GrupoMaiusculo();  // ASCII only: byte positions stay those of Grupo
    const std::string abre = Marcacao("<", tag), fecha = Marcacao("</", tag);
    const std::string_view parada = TrimView(TAGparada);

    // The first end tag of the group, searched once whatever asks for it.
    bool fechaProcurado = false;
    size_t primeiroFecha = std::string::npos;
    auto primeiroFechaDoGrupo = [&] {
        if (!fechaProcurado) primeiroFecha = Procura(grupo, fecha);
        fechaProcurado = true;
        return primeiroFecha;
    };
    const size_t pAbre = Procura(grupo, abre);
    auto pos1 = [](size_t p) { return p == std::string::npos ? size_t(0) : p + 1; };
    const size_t ini = pos1(pAbre);
    size_t fim;
    if (!parada.empty()) {
        fim = pos1(Procura(grupo, Marcacao("<", UpperCase(parada))));
        if (fim == 0) fim = ini;
    } else {
        fim = pos1(primeiroFechaDoGrupo());
    }

    std::string_view conteudo;
    if (fim >= ini) {
        if (pAbre != std::string::npos) {
            const size_t inicio = pAbre + abre.size();
            size_t pFecha;
            if (fechaProcurado && (primeiroFecha == std::string::npos || primeiroFecha >= inicio))
                pFecha = primeiroFecha;  // the search from the start found it, or found none at all
            else
                pFecha = Procura(grupo, fecha, inicio);
            if (pFecha != std::string::npos) conteudo = std::string_view(Grupo).substr(inicio, pFecha - inicio);
        } else {
            // A start tag with attributes: the content starts after the last ">" before the end tag.
            const size_t pFecha = primeiroFechaDoGrupo();
            const bool depoisDaParada = !parada.empty() && fim > 0 && pFecha != std::string::npos && pFecha + 1 > fim;
            if (pFecha != std::string::npos && pFecha > 0 && !depoisDaParada) {
                const size_t gt = grupo.rfind('>', pFecha - 1);
                if (gt != std::string::npos) conteudo = std::string_view(Grupo).substr(gt + 1, pFecha - gt - 1);
            }
        }
    }
    return ConverterCampoLido(Tipo, TrimView(conteudo), FloatIsIntString, tag);
}

Variant ConverterCampoLido(TpcnTipoCampo Tipo, std::string_view conteudo, bool FloatIsIntString,
                           std::string_view tag) {
    std::optional<Variant> v = CampoConvertido(Tipo, conteudo, FloatIsIntString);
    if (!v) SemLeitura(tag, conteudo);
    return std::move(*v);
}

namespace {

[[noreturn]] void SemLeitura(std::string_view tag, std::string_view conteudo) {
    throw ELeitorErro("Tag <" + std::string(tag) + "> com conteúdo inválido. " + std::string(conteudo));
}

std::optional<Variant> CampoConvertido(TpcnTipoCampo Tipo, std::string_view conteudo, bool FloatIsIntString) {
    switch (Tipo) {
        case tcStr: case tcEsp: return CampoComoTexto(Tipo, conteudo);
        case tcInt: case tcInt64: return Variant(CampoComoInteiro(Tipo, conteudo));
        case tcDe2: case tcDe3: case tcDe4: case tcDe5: case tcDe6: case tcDe7: case tcDe8: case tcDe10:
            return Variant(CampoComoDecimal(Tipo, conteudo, FloatIsIntString));
        case tcDat: case tcDatHor: case tcHor: case tcDatCFe: case tcHorCFe: case tcDatHorCFe: case tcDatVcto:
        case tcDatBol:
            return Variant(CampoComoData(Tipo, conteudo));
        default:
            return std::nullopt;
    }
}

}  // namespace

std::string CampoComoTexto(TpcnTipoCampo Tipo, std::string_view conteudo) {
    return Tipo == tcEsp ? std::string(conteudo) : DecodificarTextoXML(conteudo);
}

int64_t CampoComoInteiro(TpcnTipoCampo Tipo, std::string_view conteudo) {
    int64_t v = 0;
    if (!InteiroSimples(conteudo, v)) {
        // A leading minus sign stays; every other character that is not a digit is dropped.
        std::string numero = !conteudo.empty() && conteudo[0] == '-' ? "-" : "";
        numero += SomenteDigitos(conteudo);
        if (!TryStrToInt64(numero, v)) v = 0;
    }
    if (Tipo == tcInt && (v < INT32_MIN || v > INT32_MAX)) v = 0;
    return v;
}

double CampoComoDecimal(TpcnTipoCampo Tipo, std::string_view conteudo, bool FloatIsIntString) {
    if (conteudo.empty()) return 0.0;
    return LerDecimal(conteudo, FloatIsIntString, CasasDecimais(Tipo));
}

TDateTime CampoComoData(TpcnTipoCampo Tipo, std::string_view conteudo) {
    if (conteudo.empty()) return TDateTime(0);
    const std::string_view c = conteudo;
    auto hora = [&](size_t h, size_t m, size_t s) {
        return std::tuple{NumeroOuZero(Trecho(c, h, 2)), NumeroOuZero(Trecho(c, m, 2)), NumeroOuZero(Trecho(c, s, 2))};
    };
    switch (Tipo) {
        case tcDat: return EncodeDate(Numero(Trecho(c, 1, 4)), Numero(Trecho(c, 6, 2)), Numero(Trecho(c, 9, 2)));
        case tcDatHor: {
            if (c.find('/') == std::string::npos) {
                const auto [h, m, s] = hora(12, 15, 18);
                return EncodeDateTime(Numero(Trecho(c, 1, 4)), Numero(Trecho(c, 6, 2)), Numero(Trecho(c, 9, 2)), h, m, s);
            }
            const bool separado = c.size() >= 11 && (c[10] == ' ' || c[10] == 'T');
            const auto [h, m, s] = separado ? hora(12, 15, 18) : hora(11, 14, 17);
            return EncodeDateTime(Numero(Trecho(c, 7, 4)), Numero(Trecho(c, 4, 2)), Numero(Trecho(c, 1, 2)), h, m, s);
        }
        case tcHor: return EncodeTime(Numero(Trecho(c, 1, 2)), Numero(Trecho(c, 4, 2)), Numero(Trecho(c, 7, 2)));
        case tcDatCFe: return EncodeDate(Numero(Trecho(c, 1, 4)), Numero(Trecho(c, 5, 2)), Numero(Trecho(c, 7, 2)));
        case tcHorCFe: return EncodeTime(Numero(Trecho(c, 1, 2)), Numero(Trecho(c, 3, 2)), Numero(Trecho(c, 5, 2)));
        case tcDatHorCFe:
            return EncodeDateTime(Numero(Trecho(c, 1, 4)), Numero(Trecho(c, 5, 2)), Numero(Trecho(c, 7, 2)),
                                  Numero(Trecho(c, 9, 2)), Numero(Trecho(c, 11, 2)), Numero(Trecho(c, 13, 2)));
        case tcDatVcto: return EncodeDate(Numero(Trecho(c, 7, 4)), Numero(Trecho(c, 4, 2)), Numero(Trecho(c, 1, 2)));
        case tcDatBol: return EncodeDate(Numero(Trecho(c, 5, 4)), Numero(Trecho(c, 3, 2)), Numero(Trecho(c, 1, 2)));
        default: return TDateTime(0);
    }
}

namespace {

// A party's number: its CNPJ, or else its CPF, as `ler` reads a text field.
template <class Ler>
std::string CNPJOuCPF(Ler ler) {
    std::string r = Trim(ler(TNomeLido("CNPJ")));
    if (r.empty()) r = Trim(ler(TNomeLido("CPF")));
    return r;
}

// The value of the attribute `Atributo` in `Grupo` (after the tag `Tag` when it is given).
Variant AtributoEm(std::string_view Grupo, const std::string& Atributo, const std::string& Tag) {
    if (Trim(Atributo).empty()) return std::string();
    std::string nome = Atributo;
    size_t p;
    auto procura = [&](size_t de) {
        if (Atributo.ends_with("=")) {
            nome = Atributo;
            return Grupo.find(nome, de);
        }
        nome = Atributo + "=";
        size_t q = Grupo.find(nome, de);
        if (q == std::string::npos) {
            nome = Atributo + " ";
            q = Grupo.find(nome, de);
        }
        return q;
    };
    p = procura(0);
    if (!Tag.empty()) {
        const size_t pTag = Grupo.find(Tag);
        if (pTag != std::string::npos && p != std::string::npos && p < pTag) p = procura(pTag);
    }
    if (p == std::string::npos) return std::string();
    // The rest of the group looked at in place (a document's group can be long), blanks passed.
    std::string_view resto = Grupo.substr(p + nome.size());
    while (!resto.empty() && static_cast<unsigned char>(resto.front()) <= ' ') resto.remove_prefix(1);
    const size_t aspas = resto.find_first_of("\"'");
    if (aspas == std::string::npos) return std::string();
    const size_t fim = resto.find(resto[aspas], aspas + 1);
    if (fim == std::string::npos) return std::string();
    const std::string valor = TrimLeft(resto.substr(aspas + 1, fim - aspas - 1));
    return DecodificarTextoXML(valor);
}

}  // namespace

std::string TLeitor::rCampoCNPJCPF(const std::string& TAGparada) {
    return CNPJOuCPF([&](const TNomeLido& tag) { return rCampo(tcStr, tag.Nome, TAGparada).AsString(); });
}

std::string TLeitor::CampoCNPJCPFDoGrupo() {
    return CNPJOuCPF([&](const TNomeLido& tag) { return CampoComoTexto(tcStr, ConteudoDoGrupo(tag)); });
}

Variant TLeitor::rAtributo(const std::string& Atributo, const std::string& Tag) { return AtributoEm(Grupo, Atributo, Tag); }

Variant TLeitor::AtributoDoGrupo(const std::string& Atributo, const std::string& Tag) {
    return AtributoEm(TextoDoGrupo(), Atributo, Tag);
}

int TLeitor::PosLast(const std::string& SubStr, const std::string& S) {
    if (SubStr.empty()) return 0;
    const size_t p = S.rfind(SubStr);
    return p == std::string::npos ? 0 : int(p) + 1;
}

void TLeitor::GroupRestore(bool ARemoveLast) {
    if (FPilha.empty()) {
        Grupo = Arquivo;
        return;
    }
    Grupo = FPilha.back();
    if (ARemoveLast) FPilha.pop_back();
}

}  // namespace vantre

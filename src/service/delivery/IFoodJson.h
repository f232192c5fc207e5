#pragma once
// The JSON side of the online-order platform's records, for their two .cpp files only (it brings
// the JSON library with it). Each record lists its fields once, in a function
// `Mapeia(visitor, record)` of its .cpp; the reader and the writer below walk that list.

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "service/delivery/uConsultaIFood.h"

namespace vantre::ifood_json {

using Json = nlohmann::ordered_json;

[[noreturn]] inline void CampoInvalido(const char* chave) {
    throw EJsonIFood(std::string("O campo \"") + chave + "\" da resposta do IFood é inválido.");
}

// Fills a record from a JSON object: a missing or null key leaves the field as it is (empty).
struct Leitor {
    const Json& j;

    const Json* Valor(const char* chave) const {
        auto it = j.find(chave);
        return it == j.end() || it->is_null() ? nullptr : &*it;
    }
    void operator()(const char* chave, std::string& campo) const {
        const Json* v = Valor(chave);
        if (!v) return;
        if (v->is_string())
            campo = v->get<std::string>();
        else if (v->is_number())
            campo = v->dump();
        else
            CampoInvalido(chave);
    }
    void operator()(const char* chave, double& campo) const {
        const Json* v = Valor(chave);
        if (!v) return;
        if (!v->is_number()) CampoInvalido(chave);
        campo = v->get<double>();
    }
    void operator()(const char* chave, bool& campo) const {
        const Json* v = Valor(chave);
        if (!v) return;
        if (!v->is_boolean()) CampoInvalido(chave);
        campo = v->get<bool>();
    }
    void operator()(const char* chave, std::vector<std::string>& campo) const {
        const Json* v = Valor(chave);
        if (!v) return;
        if (!v->is_array()) CampoInvalido(chave);
        for (const Json& e : *v) {
            if (!e.is_string()) CampoInvalido(chave);
            campo.push_back(e.get<std::string>());
        }
    }
    template <class T>
    void operator()(const char* chave, T& registro) const {
        const Json* v = Valor(chave);
        if (!v) return;
        if (!v->is_object()) CampoInvalido(chave);
        Leitor interno{*v};
        Mapeia(interno, registro);
    }
    template <class T>
    void operator()(const char* chave, std::vector<T>& lista) const {
        const Json* v = Valor(chave);
        if (!v) return;
        if (!v->is_array()) CampoInvalido(chave);
        for (const Json& e : *v) {
            if (!e.is_object()) CampoInvalido(chave);
            Leitor interno{e};
            Mapeia(interno, lista.emplace_back());
        }
    }
};

// Writes every field of a record into a JSON object, in the record's order.
struct Escritor {
    Json& j;

    void operator()(const char* chave, const std::string& campo) const { j[chave] = campo; }
    void operator()(const char* chave, const double& campo) const { j[chave] = campo; }
    void operator()(const char* chave, const bool& campo) const { j[chave] = campo; }
    void operator()(const char* chave, const std::vector<std::string>& campo) const { j[chave] = campo; }
    template <class T>
    void operator()(const char* chave, const T& registro) const {
        Json interno = Json::object();
        Escritor e{interno};
        Mapeia(e, const_cast<T&>(registro));
        j[chave] = std::move(interno);
    }
    template <class T>
    void operator()(const char* chave, const std::vector<T>& lista) const {
        Json a = Json::array();
        for (const T& item : lista) {
            Json interno = Json::object();
            Escritor e{interno};
            Mapeia(e, const_cast<T&>(item));
            a.push_back(std::move(interno));
        }
        j[chave] = std::move(a);
    }
};

inline Json Analisa(const std::string& texto) {
    try {
        return Json::parse(texto);
    } catch (const Json::exception&) {
        throw EJsonIFood("A resposta do IFood não é um JSON válido.");
    }
}

template <class T>
std::unique_ptr<T> De(const std::string& texto) {
    const Json j = Analisa(texto);
    if (!j.is_object()) throw EJsonIFood("A resposta do IFood não é um objeto JSON.");
    auto registro = std::make_unique<T>();
    Leitor l{j};
    Mapeia(l, *registro);
    return registro;
}

template <class T>
std::string Para(const T& registro) {
    Json j = Json::object();
    Escritor e{j};
    Mapeia(e, const_cast<T&>(registro));
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vantre::ifood_json

// The two members every record class has, over its Mapeia.
#define VANTRE_REGISTRO_IFOOD(Classe)                                                 \
    std::string Classe::ToJsonString() const { return ifood_json::Para(*this); }     \
    std::unique_ptr<Classe> Classe::FromJsonString(const std::string& json) {        \
        return ifood_json::De<Classe>(json);                                          \
    }

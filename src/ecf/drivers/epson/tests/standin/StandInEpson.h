#pragma once
// The tests' reach into the Epson library stand-in (InterfaceEpsonStandIn.cpp), loaded from the
// folder the tests give the drivers as PathDLL: its own entry points to attach a printer's reply
// functions, read the calls made, set a function's result and clear everything (at creation and
// at the end).

#include <string>

#include "devices/DAZaPosPrinterHook.h"

namespace vantre::test {

struct StandInEpson {
    using Responde = int (*)(const char* comando, char* estado, char* resposta, void* contexto);
    using RespondeEX = int (*)(const char* comando, char* resposta, void* contexto);

    explicit StandInEpson(const std::string& pasta) : lib(pasta + "/InterfaceEpson.so") { Limpa(); }
    ~StandInEpson() { Limpa(); }

    TDAZaLibrary lib;
    void (*Anexa)(Responde, void*) = reinterpret_cast<void (*)(Responde, void*)>(lib.Funcao("StandInEpson_Anexa"));
    void (*AnexaEX)(RespondeEX, void*) =
        reinterpret_cast<void (*)(RespondeEX, void*)>(lib.Funcao("StandInEpson_AnexaEX"));
    const char* (*Chamadas)() = reinterpret_cast<const char* (*)()>(lib.Funcao("StandInEpson_Chamadas"));
    void (*Limpa)() = reinterpret_cast<void (*)()>(lib.Funcao("StandInEpson_Limpa"));
    void (*Define)(const char*, int) = reinterpret_cast<void (*)(const char*, int)>(lib.Funcao("StandInEpson_Define"));
};

}  // namespace vantre::test

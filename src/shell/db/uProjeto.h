#pragma once
// The login record: who is logged in, into which company, which cash register shift is open, the
// company's e-mail settings and the workstation's card-payment settings. One instance,
// ProjetoAtual, lives for the whole run; nearly every screen reads it.

#include <cstdint>
#include <string>

#include "base/DateTime.h"

namespace vantre {

struct Projeto {
    int iEmp = 0;
    std::string sEmp;
    std::string sEmpRazaoSocial;
    std::string sEmpFantasia;
    int iUsuario = 0;
    std::string sUsuario;
    std::string sUsuarioCaixa;
    std::string sLoginUsuario;
    std::string sInfoDevSistema1;
    std::string sInfoDevSistema2;
    std::string sSiteDevSistema;
    std::string sSoftwareHouse;
    std::string sFoneDevSistema;
    bool bSalvaLayoutCons = false;
    bool bFiltroCreate = false;
    bool bUsaEntregaParcialMat = false;
    bool bUsaControleEstoque = false;
    bool bQualidade = false;
    int iMaterial = 0;
    double dEstoque = 0;
    double dReserva = 0;
    std::string sFoneCliente;
    int iIDCaixa = 0;
    TDateTime dCaixaDataAbertura;
    TDateTime dCaixaHoraAbertura;
    std::string emailSmtp;
    std::string emailPorta;
    std::string emailUser;
    std::string emailPass;  // plain, in memory only
    std::string emailssl;
    std::string emailtls;
    std::string dTEF_REQ;
    std::string dTEF_REP;
    std::string dTEF_VIAS;
    int16_t dTEF_TIPO = 0;
};

Projeto& ProjetoAtual();

// The developer's texts of an edition identifier (upper-cased): the product's own "VANTRE".
// False for an identifier without texts of its own (the record keeps its values).
bool TextosDesenvolvedor(const std::string& identificador, Projeto& projeto);

}  // namespace vantre

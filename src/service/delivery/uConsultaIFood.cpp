/*
 * Maps the event poll's JSON keys to record fields; the macro below builds the readers and writers
 * on the Mapeia templates.
 */
#include "service/delivery/uConsultaIFood.h"

#include "service/delivery/IFoodJson.h"

namespace vantre {

template <class V>
void Mapeia(V& v, TPedidoClass& r) {
    v("id", r.id);
    v("code", r.code);
    v("correlationId", r.correlationId);
    v("createdAt", r.createdAt);
}

template <class V>
void Mapeia(V& v, TDadospedidoClass& r) {
    v("pedido", r.pedido);
}

template <class V>
void Mapeia(V& v, TRootClass& r) {
    v("dadospedido", r.dadospedido);
}

VANTRE_REGISTRO_IFOOD(TPedidoClass)
VANTRE_REGISTRO_IFOOD(TDadospedidoClass)
VANTRE_REGISTRO_IFOOD(TRootClass)

std::unique_ptr<TRootClass> LeEventosIFood(const std::string& resposta) {
    // An answer of [] becomes {"dadospedido":{"pedido":[]}} and gives an empty list.
    return TRootClass::FromJsonString("{\"dadospedido\":{\"pedido\":" + resposta + "}}");
}

}  // namespace vantre

#pragma once
// The records of the online-order platform's event poll. The poll answers a JSON array of events;
// the system wraps it as {"dadospedido":{"pedido":<the array>}} and reads that as a TRootClass.
//
// Every record has one field per JSON key (the key is the field's name); keys the record lacks are
// ignored, a key that is missing or null leaves its field empty, zero or false. A value of the
// wrong kind (an object where a text belongs, text where a number belongs) or text that is not
// JSON raises EJsonIFood. The JSON library stays in the .cpp.

#include <memory>
#include <string>
#include <vector>

#include "base/Exception.h"

namespace vantre {

VANTRE_EXCEPTION(EJsonIFood, Exception);

// One event of the poll.
class TPedidoClass {
public:
    std::string id;             // sent back in the acknowledgement
    std::string code;           // "PLACED": a new order; every other code is only acknowledged
    std::string correlationId;  // the order id of the order calls
    std::string createdAt;      // ISO 8601

    std::string ToJsonString() const;
    static std::unique_ptr<TPedidoClass> FromJsonString(const std::string& json);
};

class TDadospedidoClass {
public:
    std::vector<TPedidoClass> pedido;  // in answer order

    std::string ToJsonString() const;
    static std::unique_ptr<TDadospedidoClass> FromJsonString(const std::string& json);
};

class TRootClass {
public:
    TDadospedidoClass dadospedido;

    std::string ToJsonString() const;
    static std::unique_ptr<TRootClass> FromJsonString(const std::string& json);
};

// The poll's answer text read as the system reads it: placed between the two opening and the two
// closing braces of the wrapper, unchanged, and read as a TRootClass.
std::unique_ptr<TRootClass> LeEventosIFood(const std::string& resposta);

}  // namespace vantre

/*
 * Ties the JSON keys of an order to the members of its records, with one Mapeia overload per
 * record class. Each overload hands key and member pairs to a visitor, so the key list stands
 * apart from what the visitor does with the values. Nested records and lists are passed whole as
 * members, which makes TDetClass the root of the tree. The macro lines at the end name every
 * record that has a map.
 */
#include "service/delivery/uDetalheIFood.h"

#include "service/delivery/IFoodJson.h"

namespace vantre {

// The literal is the JSON key and the compiler can't check it: a misspelled one still builds. A
// member left out of its map never reaches the visitor.
template <class V>
void Mapeia(V& v, TCustomerClass& r) {
    v("email", r.email);
    v("id", r.id);
    v("name", r.name);
    v("phone", r.phone);
}

template <class V>
void Mapeia(V& v, TCoordinatesClass& r) {
    v("latitude", r.latitude);
    v("longitude", r.longitude);
}

template <class V>
void Mapeia(V& v, TDeliveryAddressClass& r) {
    v("city", r.city);
    v("coordinates", r.coordinates);
    v("country", r.country);
    v("formattedAddress", r.formattedAddress);
    v("neighborhood", r.neighborhood);
    v("postalCode", r.postalCode);
    v("state", r.state);
    v("streetName", r.streetName);
    v("streetNumber", r.streetNumber);
}

// An option has no list of its own, so nesting ends here.
template <class V>
void Mapeia(V& v, TSubItemsClass& r) {
    v("addition", r.addition);
    v("discount", r.discount);
    v("externalCode", r.externalCode);
    v("name", r.name);
    v("price", r.price);
    v("quantity", r.quantity);
    v("totalPrice", r.totalPrice);
}

// Maps a line like an option, plus subItems and subItemsPrice. Two lines of three options each
// give two TItemsClass and six TSubItemsClass records.
template <class V>
void Mapeia(V& v, TItemsClass& r) {
    v("addition", r.addition);
    v("discount", r.discount);
    v("externalCode", r.externalCode);
    v("name", r.name);
    v("price", r.price);
    v("quantity", r.quantity);
    v("subItems", r.subItems);
    v("subItemsPrice", r.subItemsPrice);
    v("totalPrice", r.totalPrice);
}

template <class V>
void Mapeia(V& v, TPaymentsClass& r) {
    v("code", r.code);
    v("name", r.name);
    v("prepaid", r.prepaid);
    v("value", r.value);
}

template <class V>
void Mapeia(V& v, TAddressClass& r) {
    v("city", r.city);
    v("country", r.country);
    v("formattedAddress", r.formattedAddress);
    v("neighborhood", r.neighborhood);
    v("postalCode", r.postalCode);
    v("state", r.state);
    v("streetName", r.streetName);
    v("streetNumber", r.streetNumber);
}

// phones is a list of plain strings, so the visitor must accept those as well as lists of records.
template <class V>
void Mapeia(V& v, TMerchantClass& r) {
    v("address", r.address);
    v("id", r.id);
    v("name", r.name);
    v("phones", r.phones);
}

// createdAt and deliveryDateTime pass as text; nothing here parses them into dates.
template <class V>
void Mapeia(V& v, TDetClass& r) {
    v("createdAt", r.createdAt);
    v("customer", r.customer);
    v("deliveryAddress", r.deliveryAddress);
    v("deliveryDateTime", r.deliveryDateTime);
    v("deliveryFee", r.deliveryFee);
    v("id", r.id);
    v("items", r.items);
    v("merchant", r.merchant);
    v("payments", r.payments);
    v("reference", r.reference);
    v("shortReference", r.shortReference);
    v("subTotal", r.subTotal);
    v("totalPrice", r.totalPrice);
    v("type", r.type);
}

// A new record class needs its map above and its own line here.
VANTRE_REGISTRO_IFOOD(TCustomerClass)
VANTRE_REGISTRO_IFOOD(TCoordinatesClass)
VANTRE_REGISTRO_IFOOD(TDeliveryAddressClass)
VANTRE_REGISTRO_IFOOD(TSubItemsClass)
VANTRE_REGISTRO_IFOOD(TItemsClass)
VANTRE_REGISTRO_IFOOD(TPaymentsClass)
VANTRE_REGISTRO_IFOOD(TAddressClass)
VANTRE_REGISTRO_IFOOD(TMerchantClass)
VANTRE_REGISTRO_IFOOD(TDetClass)

}  // namespace vantre

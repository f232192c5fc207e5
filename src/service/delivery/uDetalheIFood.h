#pragma once
// The records of one order of the online-order platform (its details call), read from the JSON
// object of the answer as a TDetClass. The reading rules are those of uConsultaIFood.h; the
// containers always hold their sub-records (customer, address with its coordinates, merchant with
// its address), so these are never absent.

#include <memory>
#include <string>
#include <vector>

#include "service/delivery/uConsultaIFood.h"

namespace vantre {

class TCustomerClass {
public:
    std::string email, id, name, phone;
    std::string ToJsonString() const;
    static std::unique_ptr<TCustomerClass> FromJsonString(const std::string& json);
};

class TCoordinatesClass {
public:
    double latitude = 0, longitude = 0;
    std::string ToJsonString() const;
    static std::unique_ptr<TCoordinatesClass> FromJsonString(const std::string& json);
};

class TDeliveryAddressClass {
public:
    std::string city;
    TCoordinatesClass coordinates;
    std::string country, formattedAddress, neighborhood, postalCode, state, streetName, streetNumber;
    std::string ToJsonString() const;
    static std::unique_ptr<TDeliveryAddressClass> FromJsonString(const std::string& json);
};

// One option of a line.
class TSubItemsClass {
public:
    double addition = 0, discount = 0;
    std::string externalCode;  // the system's option id
    std::string name;
    double price = 0, quantity = 0, totalPrice = 0;
    std::string ToJsonString() const;
    static std::unique_ptr<TSubItemsClass> FromJsonString(const std::string& json);
};

// One line of the order.
class TItemsClass {
public:
    double addition = 0, discount = 0;
    std::string externalCode;  // the system's product code
    std::string name;
    double price = 0, quantity = 0;
    std::vector<TSubItemsClass> subItems;
    double subItemsPrice = 0, totalPrice = 0;
    std::string ToJsonString() const;
    static std::unique_ptr<TItemsClass> FromJsonString(const std::string& json);
};

class TPaymentsClass {
public:
    std::string code;  // a number: the system's payment form id
    std::string name;
    bool prepaid = false;
    double value = 0;
    std::string ToJsonString() const;
    static std::unique_ptr<TPaymentsClass> FromJsonString(const std::string& json);
};

class TAddressClass {
public:
    std::string city, country, formattedAddress, neighborhood, postalCode, state, streetName, streetNumber;
    std::string ToJsonString() const;
    static std::unique_ptr<TAddressClass> FromJsonString(const std::string& json);
};

class TMerchantClass {
public:
    TAddressClass address;
    std::string id, name;
    std::vector<std::string> phones;
    std::string ToJsonString() const;
    static std::unique_ptr<TMerchantClass> FromJsonString(const std::string& json);
};

// One order.
class TDetClass {
public:
    std::string createdAt;
    TCustomerClass customer;
    TDeliveryAddressClass deliveryAddress;
    std::string deliveryDateTime;
    double deliveryFee = 0;
    std::string id;
    std::vector<TItemsClass> items;
    TMerchantClass merchant;
    std::vector<TPaymentsClass> payments;
    std::string reference, shortReference;
    double subTotal = 0, totalPrice = 0;
    std::string type;
    std::string ToJsonString() const;
    static std::unique_ptr<TDetClass> FromJsonString(const std::string& json);
};

}  // namespace vantre

#pragma once
// xmlsec1 as the independent verifier of our signatures, for every fiscal test that signs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFolder.h"
#include "support/TestPki.h"

namespace vantre::test {

// True when xmlsec1 accepts the signature of `xml` (the signer's certificate chained to the test
// authority), the signed element's Id attribute given as "namespace:element"; its output is the
// failure's text otherwise.
inline bool XmlSecAceita(const std::string& xml, const std::string& idAttr) {
    TempFolder pasta(false);
    std::ofstream(pasta.File("doc.xml"), std::ios::binary) << xml;
    const std::string cmd = "xmlsec1 --verify --id-attr:Id '" + idAttr + "' --trusted-pem '" +
                            TestPki::Instance().CaPemFile() + "' '" + pasta.File("doc.xml") + "' >" +
                            pasta.File("saida.txt") + " 2>&1";
    const int rc = std::system(cmd.c_str());
    if (rc != 0) {
        std::ifstream in(pasta.File("saida.txt"));
        std::ostringstream ss;
        ss << in.rdbuf();
        ADD_FAILURE() << ss.str();
    }
    return rc == 0;
}

}  // namespace vantre::test

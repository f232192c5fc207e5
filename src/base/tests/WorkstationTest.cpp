/*
 * Checks the workstation helpers against the running system: host name, program version, address
 * lookup, and files in a temporary folder. The file test is one sequence on a single path, where a
 * step relies on the content and mode left by the one before.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Exception.h"
#include "base/Workstation.h"
#include "support/TempFolder.h"

using namespace vantre;

TEST(Workstation, NameVersionAndAddresses) {
    char host[300] = {};
    // The zeroed buffer and the size less one keep the text terminated even if the name is cut.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(NomeComputador(), host);
    EXPECT_FALSE(NomeComputador().empty());

    EXPECT_FALSE(VersaoArquivo("").empty());
    EXPECT_EQ(VersaoArquivo("/proc/self/exe"), VersaoArquivo(""));
    EXPECT_EQ(VersaoArquivo("/bin/sh"), "");
    EXPECT_EQ(VersaoArquivo("/nao/existe"), "");

    EXPECT_EQ(ObtemIP("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(ObtemIP("10.1.2.3"), "10.1.2.3");
    // "localhost" stands for the workstation's own name.
    std::string own, viaLocalhost;
    // A machine may be unable to resolve its own name; turning the exception into a text lets the
    // comparison below hold there too.
    try { own = ObtemIP(NomeComputador()); } catch (const Exception&) { own = "error"; }
    try { viaLocalhost = ObtemIP("localhost"); } catch (const Exception&) { viaLocalhost = "error"; }
    EXPECT_EQ(viaLocalhost, own);
    // A label longer than 63 characters is refused before any query leaves the machine.
    const std::string bad = std::string(64, 'a') + ".invalid";
    // A try block takes the place of EXPECT_THROW because the message is examined as well.
    try {
        ObtemIP(bad);
        ADD_FAILURE() << "resolved";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("Não foi possível obter o endereço IP de \"" + bad + "\""), std::string::npos);
    }
    EXPECT_THROW(ObtemIP(""), Exception);
}

TEST(Workstation, AtomicWritesAndFileIdentity) {
    test::TempFolder tmp;
    const std::string path = tmp.File("a.txt");
    FileIdentity id1, id2;
    EXPECT_FALSE(StatFile(path, id1));
    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(path, bytes));

    EXPECT_TRUE(WriteFileAtomically(path, "um", 0600, true));
    EXPECT_FALSE(WriteFileAtomically(path, "dois", 0600, true));  // exclusive: left alone
    ASSERT_TRUE(ReadWholeFile(path, bytes, &id1));
    EXPECT_EQ(bytes, "um");
    EXPECT_TRUE(WriteFileAtomically(path, "três"));                // replaced, mode kept
    ASSERT_TRUE(ReadWholeFile(path, bytes, &id2));
    EXPECT_EQ(bytes, "três");
    EXPECT_NE(id1, id2);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The text "três" takes five bytes in UTF-8, above the limit of 2 given here.
    EXPECT_THROW(ReadWholeFile(path, bytes, nullptr, 2), EInOutError);  // over the limit
    EXPECT_THROW(WriteFileAtomically(tmp.File("nao/existe/b.txt"), "x"), EInOutError);
    // No temporary file is left behind.
    EXPECT_FALSE(tmp.Exists("nao"));
    // Hidden names are counted too, so a.txt must be the one entry left after the refused and
    // failed writes.
    EXPECT_EQ(std::system(("test $(ls -A " + tmp.Path() + " | wc -l) -eq 1").c_str()), 0);
}

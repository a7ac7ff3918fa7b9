// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Probe.h"

#include <ComponentStream.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace gatehold {
namespace {

using test::TProbe;
using Log = std::vector<std::string>;

// The fixture registers TProbe and TProbeModule so that ReadComponent can build them from their
// class names, and it empties the probe log before each test.
class ComponentStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterComponentClass<TProbe>();
        RegisterComponentClass<test::TProbeModule>();
        // The log is static and shared by every probe, so without this clearing a test would see
        // setter calls from earlier tests.
        TProbe::Log().clear();
    }

    // qobject_cast gives null for a component of any other class, so callers check the result with
    // ASSERT_TRUE; the unique_ptr deletes the probe when the test ends.
    static std::unique_ptr<TProbe> read(const QByteArray &xml, TComponent *owner = nullptr)
    {
        return std::unique_ptr<TProbe>(qobject_cast<TProbe *>(ReadComponent(xml, owner)));
    }
};

// Every byte survives: zeros, high bytes, line ends, markup, blanks at the
// ends, and UTF-8 text.
const std::string kAwkwardBytes = std::string("\0\x01\xff\xfe\r\n\t <&>\"'", 14);
const std::string kUtf8Text = "  Jos\xc3\xa9 <Concei\xc3\xa7\xc3\xa3o> & \"co\"  ";

TEST_F(ComponentStream, WritesStoredPropertiesInDeclarationOrder)
{
    TProbe probe;
    probe.SetName("Probe1");
    const QString xml = QString::fromUtf8(WriteComponent(probe));
    QStringList names;
    // Property names are collected in the order they appear in the written XML.
    for (const auto &m : QRegularExpression(R"re(<property name="(\w+)")re").globalMatch(xml))
        names << m.captured(1);
    // Tag from the base first, then the class's own; Scratch is not stored.
    EXPECT_EQ(names, QStringList({"Tag", "Zeta", "Alpha", "Middle", "Bytes"}));
    // The class and the name are written as attributes of the one component element.
    EXPECT_TRUE(xml.contains(R"(<component class="TProbe" name="Probe1">)")) << xml.toStdString();
}

TEST_F(ComponentStream, RoundTripKeepsEveryValueByteForByte)
{
    TProbe original;
    original.SetName("Probe1");
    original.SetTag(-7);
    original.SetZeta(true);
    original.SetAlpha(2147483647);
    original.SetMiddle(kUtf8Text);
    original.SetBytes(kAwkwardBytes);
    // Scratch is set but not stored, so the copy below shows its constructor's 0 and not 5.
    original.SetScratch(5);
    // The log is cleared so that it holds only the setter calls made while reading.
    TProbe::Log().clear();

    TComponent owner;
    auto copy = read(WriteComponent(original), &owner);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Owner(), &owner);
    EXPECT_EQ(copy->Name(), "Probe1");
    EXPECT_EQ(copy->Tag(), -7);
    EXPECT_TRUE(copy->Zeta());
    EXPECT_EQ(copy->Alpha(), 2147483647);
    EXPECT_EQ(copy->Middle(), kUtf8Text);
    EXPECT_EQ(copy->Bytes(), kAwkwardBytes);
    EXPECT_EQ(copy->Scratch(), 0);
    // The csLoading flag is cleared once reading ends, although every logged setter and Loaded saw
    // it set.
    EXPECT_FALSE(copy->ComponentState().testFlag(csLoading));
    // Setters in stored order while loading, then Loaded() once, still loading.
    EXPECT_EQ(TProbe::Log(), Log({"Probe1.Zeta (loading)", "Probe1.Alpha (loading)",
                                  "Probe1.Middle (loading)", "Probe1.Bytes (loading)",
                                  "Probe1.Loaded (loading)"}));
}

TEST_F(ComponentStream, ReadingAppliesValuesInTheOrderStored)
{
    // Bytes comes before Alpha in this text but after it in the declaration, so the log shows that
    // the setters follow the text.
    auto probe = read(R"(<component class="TProbe" name="P">
  <property name="Bytes">b</property>
  <property name="Alpha">3</property>
</component>)");
    ASSERT_TRUE(probe);
    EXPECT_EQ(TProbe::Log(), Log({"P.Bytes (loading)", "P.Alpha (loading)", "P.Loaded (loading)"}));
    EXPECT_EQ(probe->Alpha(), 3);
    EXPECT_EQ(probe->Middle(), ""); // absent: the constructor's value stays
}

TEST_F(ComponentStream, ContainerStoresItsComponentsAndLoadsThemAfterAllValues)
{
    TDataModule form;
    form.SetName("MainForm");
    // Each probe is made with the form as its owner; a TDataModule writes the components it owns
    // nested inside its own element.
    auto *first = new TProbe(&form);
    first->SetName("First");
    first->SetAlpha(1);
    auto *second = new TProbe(&form);
    second->SetName("Second");
    second->SetMiddle("two");
    TProbe::Log().clear();

    const QByteArray xml = WriteComponent(form);
    // With a null owner, ReadComponent returns a top-level component, which the unique_ptr
    // deletes.
    std::unique_ptr<TComponent> copy(ReadComponent(xml, nullptr));
    ASSERT_EQ(copy->ClassName(), "TDataModule");
    ASSERT_EQ(copy->ComponentCount(), 2);
    auto *firstCopy = qobject_cast<TProbe *>(copy->Components(0));
    auto *secondCopy = qobject_cast<TProbe *>(copy->Components(1));
    ASSERT_TRUE(firstCopy && secondCopy);
    EXPECT_EQ(firstCopy->Name(), "First");
    EXPECT_EQ(firstCopy->Alpha(), 1);
    EXPECT_EQ(secondCopy->Middle(), "two");
    // All of both children's setters run first, then each child's Loaded in order, so a Loaded can
    // rely on its siblings' values being set. The order of the Loaded calls follows the order the
    // children are stored in.
    EXPECT_EQ(TProbe::Log(),
              Log({"First.Zeta (loading)", "First.Alpha (loading)", "First.Middle (loading)",
                   "First.Bytes (loading)", "Second.Zeta (loading)", "Second.Alpha (loading)",
                   "Second.Middle (loading)", "Second.Bytes (loading)", "First.Loaded (loading)",
                   "Second.Loaded (loading)"}));

    // A plain component does not store what it owns.
    TProbe lone;
    new TProbe(&lone);
    // The one <component> counted is the outer probe; the probe it owns is left out.
    EXPECT_EQ(QString::fromUtf8(WriteComponent(lone)).count("<component"), 1);
}

TEST_F(ComponentStream, FilesRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("probe.xml").toStdString();
    TProbe probe;
    probe.SetBytes(kAwkwardBytes);
    // The awkward bytes go through a real file as well as through memory.
    WriteComponentFile(probe, file);
    std::unique_ptr<TProbe> copy(qobject_cast<TProbe *>(ReadComponentFile(file, nullptr)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Bytes(), kAwkwardBytes);
    // A file that does not exist is refused with an Exception rather than read as empty.
    EXPECT_THROW(ReadComponentFile(dir.filePath("missing.xml").toStdString(), nullptr), Exception);
}

// One refused input: `why` names the case and, through CaseName, its test; `xml` is the text read;
// `message` is a part the error must contain.
struct BadDescription {
    const char *why;
    const char *xml;
    const char *message; // the error names the line and the fault
};

// With this, gtest shows the reason and not the raw bytes of the struct when a case fails.
void PrintTo(const BadDescription &c, std::ostream *os) { *os << c.why; }

// The parameterised suite is built on the fixture, so class registration and log clearing run
// before every case.
class BadDescriptions : public ComponentStream,
                        public ::testing::WithParamInterface<BadDescription> {};

// Three things are checked for a refused description: an EReadError is thrown with the expected
// text, the owner receives no component, and no setter ran.
void ExpectRefusedWithNothingBuilt(const BadDescription &c)
{
    TComponent owner;
    try {
        // An exception of another type escapes the catch below, and gtest counts it as a failure
        // of the test.
        ReadComponent(c.xml, &owner);
        FAIL() << "accepted: " << c.why;
    } catch (const EReadError &e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
            << c.why << ": " << e.what();
    }
    // Even when the error comes late in the text, no half-read component may be left with the
    // owner.
    EXPECT_EQ(owner.ComponentCount(), 0);
    EXPECT_TRUE(TProbe::Log().empty()) << "a setter ran for " << c.why;
}

TEST_P(BadDescriptions, AreRefusedWithTheLineAndNothingIsBuilt)
{
    ExpectRefusedWithNothingBuilt(GetParam());
}

// A test name from the case's reason: letters and digits, the rest "_".
std::string CaseName(const ::testing::TestParamInfo<BadDescription> &info)
{
    // For "property that is not stored" the name becomes "property_that_is_not_stored". Each
    // reason must differ once changed this way, because gtest refuses two parameter names that are
    // the same.
    std::string name = info.param.why;
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// Each expected message is matched as a part of the error. Where only "line N:" is given, only the
// line is fixed and the rest of the parser's wording is left open. 2147483648 is one past the
// largest 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDescriptions,
    ::testing::Values(
        BadDescription{"unknown class", "<component class=\"TNope\"/>",
                       "line 1: unknown class \"TNope\""},
        BadDescription{"no class", "<component name=\"x\"/>", "line 1: <component> has no class"},
        BadDescription{"unknown property",
                       "<component class=\"TProbe\">\n"
                       "  <property name=\"Alpha\">1</property>\n"
                       "  <property name=\"Nope\">1</property>\n</component>",
                       "line 3: TProbe has no stored property \"Nope\""},
        BadDescription{"property that is not stored",
                       "<component class=\"TProbe\">\n<property name=\"Scratch\">1</property>\n"
                       "</component>",
                       "line 2: TProbe has no stored property \"Scratch\""},
        BadDescription{"bad Boolean",
                       "<component class=\"TProbe\">\n<property name=\"Zeta\">yes</property>\n"
                       "</component>",
                       "line 2: bad value for Zeta: \"yes\" is not true or false"},
        BadDescription{"bad number",
                       "<component class=\"TProbe\">\n<property name=\"Alpha\">12x</property>\n"
                       "</component>",
                       "line 2: bad value for Alpha: \"12x\" is not a whole number"},
        BadDescription{"number too large",
                       "<component class=\"TProbe\">\n"
                       "<property name=\"Alpha\">2147483648</property>\n</component>",
                       "line 2: bad value for Alpha"},
        BadDescription{"odd hex",
                       "<component class=\"TProbe\">\n"
                       "<property name=\"Bytes\" encoding=\"hex\">abc</property>\n</component>",
                       "line 2: bad value for Bytes: the value is not an even number of hex"},
        BadDescription{"hex on a number",
                       "<component class=\"TProbe\">\n"
                       "<property name=\"Alpha\" encoding=\"hex\">01</property>\n</component>",
                       "line 2: bad value for Alpha: encoding=\"hex\" is only for byte strings"},
        BadDescription{"unknown encoding",
                       "<component class=\"TProbe\">\n"
                       "<property name=\"Bytes\" encoding=\"base64\">AA==</property>\n"
                       "</component>",
                       "line 2: unknown encoding \"base64\""},
        BadDescription{"property twice",
                       "<component class=\"TProbe\">\n<property name=\"Alpha\">1</property>\n"
                       "<property name=\"Alpha\">2</property>\n</component>",
                       "line 3: property Alpha is given twice"},
        BadDescription{"stray element",
                       "<component class=\"TProbe\">\n<prop name=\"Alpha\">1</prop>\n</component>",
                       "line 2: expected <property>, found <prop>"},
        BadDescription{"markup inside a value",
                       "<component class=\"TProbe\">\n"
                       "<property name=\"Middle\">a<b/>c</property>\n</component>",
                       "line 2: the value of Middle may hold only text"},
        BadDescription{"text outside a property",
                       "<component class=\"TProbe\">junk\n"
                       "<property name=\"Alpha\">1</property>\n</component>",
                       "line 2: text outside a property"},
        BadDescription{"document type",
                       "<!DOCTYPE component [<!ENTITY v \"x\">]>\n"
                       "<component class=\"TProbe\"/>",
                       "a description may not declare a document type"},
        BadDescription{"undeclared entity",
                       "<component class=\"TProbe\">\n"
                       "<property name=\"Middle\">a&nope;b</property>\n</component>",
                       "line 2:"},
        BadDescription{"component inside a plain component",
                       "<component class=\"TProbe\">\n  <component class=\"TProbe\"/>\n"
                       "</component>",
                       "line 2: TProbe does not hold components"},
        BadDescription{"namespaced element",
                       "<x:component xmlns:x=\"urn:other\" class=\"TProbe\"/>",
                       "line 1: expected <component>, found <x:component>"},
        BadDescription{"misspelt attribute", "<component class=\"TProbe\" nmae=\"A\"/>",
                       "line 1: <component> has an unknown attribute nmae"},
        BadDescription{"empty encoding",
                       "<component class=\"TProbe\">\n"
                       "<property name=\"Bytes\" encoding=\"\">00</property>\n</component>",
                       "line 2: unknown encoding \"\""},
        BadDescription{"name that is no identifier",
                       "<component class=\"TProbe\" name=\"two words\"/>",
                       "line 1: \"two words\" is not a valid component name"},
        BadDescription{"truncated",
                       "<component class=\"TProbe\">\n<property name=\"Alpha\">1</prop",
                       "line 2:"},
        BadDescription{"cut after the values",
                       "<component class=\"TProbe\">\n<property name=\"Alpha\">1</property>\n",
                       "line 3:"},
        BadDescription{"empty", "", "line 1: Premature end of document"},
        BadDescription{"wrong top element",
                       "<list><component class=\"TProbe\"/></list>",
                       "line 1: expected <component>, found <list>"},
        BadDescription{"two at the top",
                       "<component class=\"TProbe\"/>\n<component class=\"TProbe\"/>",
                       "line 2:"},
        BadDescription{"duplicate names in a container",
                       "<component class=\"TDataModule\">\n"
                       "  <component class=\"TProbe\" name=\"A\"/>\n"
                       "  <component class=\"TProbe\" name=\"A\"/>\n</component>",
                       "line 3: a component named A already exists"}),
    CaseName);

// --- environment references ---------------------------------------------------

// Gives an environment variable a value for one test and puts back whatever
// was there before.
class ScopedVariable {
public:
    // Whether the variable was set, and its bytes, are recorded before any Set, so the destructor
    // can put back exactly what was there.
    explicit ScopedVariable(const char *name)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
    }
    ~ScopedVariable()
    {
        // wasSet_ is kept apart from old_, so a variable that was set to an empty value is
        // restored as set and empty, not unset.
        if (wasSet_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    // Copies are refused because each copy would restore the variable on destruction and undo the
    // other's work.
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

    void Set(const std::string &value) const { qputenv(name_, QByteArray::fromStdString(value)); }
    void Unset() const { qunsetenv(name_); }

private:
    // Only the pointer is kept, so the name it points to must outlive the object; the string
    // constants below do.
    const char *name_;
    bool wasSet_;
    QByteArray old_;
};

constexpr const char *kSecretVariable = "GATEHOLD_TEST_SECRET";
constexpr const char *kUnsetVariable = "GATEHOLD_TEST_UNSET";

TEST_F(ComponentStream, AReferenceTakesTheVariablesBytesAsTheyAreWhenRead)
{
    ScopedVariable secret(kSecretVariable);
    // Both forms: an empty element, and one holding only blanks.
    const QByteArray xml = "<component class=\"TProbe\" name=\"P\">\n"
                           "  <property name=\"Alpha\">4</property>\n"
                           "  <property name=\"Middle\" env=\"GATEHOLD_TEST_SECRET\"/>\n"
                           "  <property name=\"Bytes\" env=\"GATEHOLD_TEST_SECRET\">\n"
                           "  </property>\n"
                           "</component>";
    // The values are one with markup and quotes, one with bytes that are not UTF-8, and an empty
    // one. Each must arrive byte for byte in both the string property and the byte property.
    const std::string values[] = {"s3cret <&> \"x\"", "\xff\xfe\x80\x01 not UTF-8",
                                  ""};
    for (const std::string &value : values) {
        // The trace shows the value in hex so that an unprintable value can still be read in the
        // failure output.
        SCOPED_TRACE(QByteArray::fromStdString(value).toHex().toStdString());
        secret.Set(value);
        // The log is cleared on each pass so that it holds only this read's calls.
        TProbe::Log().clear();
        auto probe = read(xml);
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->Middle(), value);
        EXPECT_EQ(probe->Bytes(), value);
        EXPECT_EQ(probe->Alpha(), 4);
        // The setters ran while loading even for the empty value.
        EXPECT_EQ(TProbe::Log(), Log({"P.Alpha (loading)", "P.Middle (loading)",
                                      "P.Bytes (loading)", "P.Loaded (loading)"}));
        // The reference is remembered for each property after reading, so it can be written back;
        // Alpha was given a value of its own and has none.
        EXPECT_EQ(probe->EnvironmentReference("Middle"), kSecretVariable);
        EXPECT_EQ(probe->EnvironmentReference("Bytes"), kSecretVariable);
        EXPECT_EQ(probe->EnvironmentReference("Alpha"), "");
    }
}

TEST_F(ComponentStream, AReferenceIsWrittenInsteadOfTheValueAndSurvivesARoundTrip)
{
    ScopedVariable variable(kSecretVariable);
    const std::string secret = "hunter2-table-password";
    TProbe original;
    original.SetName("P");
    original.SetMiddle(secret);
    original.SetBytes("plain");
    // Middle is marked as taken from the variable, so its value is not written, neither as text
    // nor as hex.
    original.SetEnvironmentReference("Middle", kSecretVariable);

    const QByteArray xml = WriteComponent(original);
    EXPECT_TRUE(xml.contains(R"(<property name="Middle" env="GATEHOLD_TEST_SECRET"/>)"))
        << xml.toStdString();
    EXPECT_FALSE(xml.contains(QByteArray::fromStdString(secret))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QByteArray::fromStdString(secret).toHex())) << xml.toStdString();
    EXPECT_TRUE(xml.contains(R"(<property name="Bytes">plain</property>)")) << xml.toStdString();

    // Reading takes the variable's current value, not the value the original held.
    variable.Set("from the environment");
    auto copy = read(xml);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Middle(), "from the environment");
    EXPECT_EQ(copy->Bytes(), "plain");
    EXPECT_EQ(copy->EnvironmentReference("Middle"), kSecretVariable);
    // Writing the copy again gives the same bytes, reference included.
    EXPECT_EQ(WriteComponent(*copy), xml);

    // Without the reference the value itself is stored again.
    original.SetEnvironmentReference("Middle", "");
    // Setting the reference to an empty name removes it.
    EXPECT_EQ(original.EnvironmentReference("Middle"), "");
    EXPECT_TRUE(WriteComponent(original).contains(
        QByteArray(R"(<property name="Middle">)") + QByteArray::fromStdString(secret)));
}

TEST_F(ComponentStream, OnlyAStoredStringPropertyTakesAReferenceToAVariableNamedByAnIdentifier)
{
    struct Refusal {
        const char *property;
        const char *variable;
        const char *message;
    };
    // Each refusal is a property, a variable name and a part of the message. Alpha is a number,
    // Draft is a string that is not stored, Nope does not exist, and the last two names are not
    // identifiers.
    const Refusal refusals[] = {
        {"Alpha", "V",
         R"(TProbe has no stored string property "Alpha" to take from environment variable V)"},
        {"Draft", "V", R"(TProbe has no stored string property "Draft")"},
        {"Nope", "V", R"(TProbe has no stored string property "Nope")"},
        {"Bytes", "1V", R"("1V" is not a valid environment variable name)"},
        {"Bytes", "GATEHOLD-SECRET",
         R"("GATEHOLD-SECRET" is not a valid environment variable name)"},
    };
    TProbe probe;
    // This reference is set beforehand to show that a refused call leaves other properties'
    // references alone.
    probe.SetEnvironmentReference("Middle", "KEPT");
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(std::string(r.property) + " " + r.variable);
        try {
            probe.SetEnvironmentReference(r.property, r.variable);
            ADD_FAILURE() << "accepted";
        } catch (const EComponentError &e) {
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
        }
        // After each refusal the property named in it still has no reference.
        EXPECT_EQ(probe.EnvironmentReference(r.property), "");
    }
    EXPECT_EQ(probe.EnvironmentReference("Middle"), "KEPT");
}

// The variables the descriptions below name: one set, one not.
class BadEnvironmentReferences : public BadDescriptions {
protected:
    // Before each case one variable is set and the other removed. The ScopedVariable members put
    // both back when the fixture is destroyed.
    void SetUp() override
    {
        BadDescriptions::SetUp();
        secret_.Set("s3cret");
        unset_.Unset();
    }

    // These members are built with the fixture, before SetUp runs, so they record the values from
    // before the test.
    ScopedVariable secret_{kSecretVariable};
    ScopedVariable unset_{kUnsetVariable};
};

TEST_P(BadEnvironmentReferences, AreRefusedWithTheLineAndNothingIsBuilt)
{
    ExpectRefusedWithNothingBuilt(GetParam());
}

// The second case shows that an unset variable inside a container is still refused at its own
// line, 4, after sibling A has been read, and that nothing is left with the owner.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadEnvironmentReferences,
    ::testing::Values(
        BadDescription{"variable not set",
                       "<component class=\"TProbe\">\n"
                       "<property name=\"Middle\" env=\"GATEHOLD_TEST_UNSET\"/>\n</component>",
                       "line 2: property Middle takes its value from environment variable "
                       "GATEHOLD_TEST_UNSET, which is not set"},
        BadDescription{"variable not set after a good sibling",
                       "<component class=\"TDataModule\">\n"
                       "  <component class=\"TProbe\" name=\"A\"><property name=\"Alpha\">1"
                       "</property></component>\n"
                       "  <component class=\"TProbe\" name=\"B\">\n"
                       "    <property name=\"Bytes\" env=\"GATEHOLD_TEST_UNSET\"/>\n"
                       "  </component>\n</component>",
                       "line 4: property Bytes takes its value from environment variable "
                       "GATEHOLD_TEST_UNSET, which is not set"},
        BadDescription{"env with an encoding",
                       "<component class=\"TProbe\">\n"
                       "<property name=\"Bytes\" env=\"GATEHOLD_TEST_SECRET\" encoding=\"hex\"/>\n"
                       "</component>",
                       "line 2: property Bytes takes its value from environment variable "
                       "GATEHOLD_TEST_SECRET, so it cannot have an encoding"},
        BadDescription{"text beside env",
                       "<component class=\"TProbe\">\n"
                       "<property name=\"Middle\" env=\"GATEHOLD_TEST_SECRET\">s3cret</property>\n"
                       "</component>",
                       "line 2: property Middle takes its value from environment variable "
                       "GATEHOLD_TEST_SECRET, so it may hold no text"},
        BadDescription{"empty variable name",
                       "<component class=\"TProbe\">\n"
                       "<property name=\"Middle\" env=\"\"/>\n</component>",
                       "line 2: property Middle names \"\", which is not a valid environment "
                       "variable name"},
        BadDescription{"variable name that is no identifier",
                       "<component class=\"TProbe\">\n"
                       "<property name=\"Middle\" env=\"9GATEHOLD_TEST_SECRET\"/>\n</component>",
                       "line 2: property Middle names \"9GATEHOLD_TEST_SECRET\", which is not a "
                       "valid environment variable name"},
        BadDescription{"env on a number",
                       "<component class=\"TProbe\">\n"
                       "<property name=\"Alpha\" env=\"GATEHOLD_TEST_SECRET\"/>\n</component>",
                       "line 2: property Alpha cannot take its value from environment variable "
                       "GATEHOLD_TEST_SECRET: it is not a string"},
        BadDescription{"env on a string that is not stored",
                       "<component class=\"TProbe\">\n"
                       "<property name=\"Draft\" env=\"GATEHOLD_TEST_SECRET\"/>\n</component>",
                       "line 2: TProbe has no stored property \"Draft\""}),
    CaseName);

TEST_F(ComponentStream, ASetterFailureReachesTheCallerAndBuildsNothing)
{
    TDataModule owner;
    // Good is read first, so the log shows whether a setter ran before the failure.
    const char *xml = R"(<component class="TDataModule" name="Form">
  <component class="TProbe" name="Good"><property name="Alpha">1</property></component>
  <component class="TProbe" name="Bad"><property name="Middle">explode</property></component>
</component>)";
    try {
        ReadComponent(xml, &owner);
        FAIL() << "accepted";
    } catch (const EReadError &) {
        // This handler comes first so that an error wrapped as a read error is told apart from the
        // setter's own exception.
        FAIL() << "the setter's own exception must reach the caller";
    } catch (const Exception &e) {
        EXPECT_STREQ(e.what(), "setter refused explode");
    }
    EXPECT_EQ(owner.ComponentCount(), 0);
    // Good's Alpha setter ran before Bad's setter threw, yet no Loaded ran and the owner received
    // nothing.
    EXPECT_EQ(TProbe::Log(), Log({"Good.Alpha (loading)"})); // never Loaded
}

TEST_F(ComponentStream, AFailureInLoadedReachesTheCallerAndBuildsNothing)
{
    TDataModule owner;
    // For this value the failure comes from Loaded, after all the values have been set; the caller
    // still gets it, and the owner gets nothing.
    const char *xml = R"(<component class="TProbe" name="P">
  <property name="Middle">fail-on-load</property>
</component>)";
    try {
        ReadComponent(xml, &owner);
        FAIL() << "accepted";
    } catch (const Exception &e) {
        EXPECT_STREQ(e.what(), "Loaded refused");
    }
    EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST_F(ComponentStream, ANameTheOwnerAlreadyHasIsRefusedWithTheLine)
{
    TDataModule owner;
    (new TComponent(&owner))->SetName("Probe1");
    try {
        ReadComponent("\n<component class=\"TProbe\" name=\"Probe1\"/>", &owner);
        FAIL() << "accepted";
    } catch (const EReadError &e) {
        EXPECT_NE(std::string(e.what()).find("line 2: A component named Probe1 already exists"),
                  std::string::npos)
            << e.what();
    }
    // Only the component the owner had before remains.
    EXPECT_EQ(owner.ComponentCount(), 1);
}

TEST_F(ComponentStream, AComponentFreedByAnEarlierLoadedIsSkipped)
{
    // A Loaded that runs earlier frees Dropped. Reading must then skip Dropped's own Loaded and
    // leave the module with Kept alone.
    std::unique_ptr<TComponent> module(ReadComponent(R"(<component class="TProbeModule">
  <component class="TProbe" name="Dropped"/>
  <component class="TProbe" name="Kept"/>
</component>)",
                                                     nullptr));
    ASSERT_EQ(module->ComponentCount(), 1);
    EXPECT_EQ(module->Components(0)->Name(), "Kept");
    // Kept's loading flag is cleared even though a sibling vanished during loading.
    EXPECT_FALSE(module->Components(0)->ComponentState().testFlag(csLoading));
    EXPECT_EQ(TProbe::Log().back(), "Kept.Loaded (loading)");
    EXPECT_EQ(std::count(TProbe::Log().begin(), TProbe::Log().end(), "Dropped.Loaded (loading)"), 0);
}

// --- nesting depth ------------------------------------------------------------

// Data modules nested `depth` levels deep, one per line: level n opens on line n.
QByteArray NestedModules(int depth)
{
    QByteArray xml;
    // For depth 3 the text is three opening lines for M1, M2 and M3, then three closing lines, so
    // level n opens on line n.
    for (int level = 1; level <= depth; ++level)
        xml += "<component class=\"TDataModule\" name=\"M" + QByteArray::number(level) + "\">\n";
    for (int level = depth; level >= 1; --level)
        xml += "</component>\n";
    return xml;
}

int DepthOf(const TComponent &top)
{
    // Levels are counted by following the first child down; a component without children counts 1,
    // and NestedModules(3) read back counts 3.
    int depth = 1;
    for (const TComponent *c = &top; c->ComponentCount() > 0; c = c->Components(0))
        ++depth;
    return depth;
}

TEST_F(ComponentStream, ADescriptionNestedDeeperThanTheLimitIsRefusedAtTheLineThatGoesTooDeep)
{
    // One level too many, and a hostile file (1.75 MB) whose recursion would
    // exhaust the stack.
    for (const int depth : {kMaxComponentDepth + 1, 40000}) {
        SCOPED_TRACE(depth);
        TComponent owner;
        try {
            // For both depths the error names line kMaxComponentDepth + 1, where the first level
            // that is too deep opens. Reading therefore stops there and does not descend through
            // all 40000 levels.
            ReadComponent(NestedModules(depth), &owner);
            ADD_FAILURE() << "accepted";
        } catch (const EReadError &e) {
            // The whole message is compared, prefix included, not just a part of it.
            EXPECT_EQ(std::string(e.what()),
                      "Component description, line " + std::to_string(kMaxComponentDepth + 1)
                          + ": components are nested more than "
                          + std::to_string(kMaxComponentDepth) + " levels deep");
        }
        // The owner receives nothing, whichever depth was refused.
        EXPECT_EQ(owner.ComponentCount(), 0);
    }
}

TEST_F(ComponentStream, ADescriptionNestedExactlyToTheLimitReadsAndWritesBack)
{
    const QByteArray xml = NestedModules(kMaxComponentDepth);
    std::unique_ptr<TComponent> top(ReadComponent(xml, nullptr));
    ASSERT_TRUE(top);
    EXPECT_EQ(DepthOf(*top), kMaxComponentDepth);
    // What is written at the limit reads back to the same depth.
    std::unique_ptr<TComponent> again(ReadComponent(WriteComponent(*top), nullptr));
    EXPECT_EQ(DepthOf(*again), kMaxComponentDepth);

    // One more level could not be read back, so it is not written.
    TComponent *innermost = top.get();
    while (innermost->ComponentCount() > 0)
        innermost = innermost->Components(0);
    // One more module below the innermost makes kMaxComponentDepth + 1 levels. Writing refuses
    // with EComponentError rather than produce a description ReadComponent would refuse.
    new TDataModule(innermost);
    EXPECT_THROW(WriteComponent(*top), EComponentError);
}

} // namespace
} // namespace gatehold

// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "ComponentStream.h"
#include "Component_p.h"

#include "Component.h"
#include "Exceptions.h"

#include <QFile>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPointer>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace gatehold {

namespace {

// One registry record: the meta-object that build compares with what the factory returns, and the
// factory that makes a component under a given owner.
struct ClassEntry {
    const QMetaObject *meta;
    TComponentFactory factory;
};

// The class table, keyed by the name a description's class attribute gives. As a function-local
// static it is built on first call, so registrations made during other files' static
// initialization find it ready with TComponent and TDataModule already present. std::less<> lets a
// string_view be looked up without copying.
std::map<std::string, ClassEntry, std::less<>> &registry()
{
    static std::map<std::string, ClassEntry, std::less<>> classes = [] {
        std::map<std::string, ClassEntry, std::less<>> m;
        m["TComponent"] = {&TComponent::staticMetaObject,
                           [](TComponent *owner) { return new TComponent(owner); }};
        m["TDataModule"] = {&TDataModule::staticMetaObject,
                            [](TComponent *owner) { return new TDataModule(owner); }};
        return m;
    }();
    return classes;
}

// --- values -----------------------------------------------------------------

// Text that survives XML unchanged: valid UTF-8 without control characters
// (an XML reader would rewrite CR and refuses most others).
bool storableAsText(const std::string &value)
{
    // Invalid UTF-8 comes back changed from the trip through QString, e.g. a lone 0xFF byte, so
    // such a value goes to hex.
    const QString text = QString::fromStdString(value);
    if (text.toStdString() != value)
        return false;
    // Tab, LF and CR are below 0x20 too, so "a\nb" is written as hex 610a62 rather than as text.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            return false;
    return true;
}

// A strict form of QByteArray::fromHex, which skips characters it does not understand: here "abc"
// or "6g" give nullopt while "6A0a" gives two bytes.
std::optional<std::string> fromHex(QStringView hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    for (const QChar c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 0x7f)
            return std::nullopt;
    return QByteArray::fromHex(hex.toLatin1()).toStdString();
}

// A property's stored form: the element text, and whether that text is the bytes in hex, which
// makes the writer add encoding="hex".
struct EncodedValue {
    QString text;
    bool hex = false;
};

// Chooses the stored text by the property's declared type: bool as true or false, int in decimal,
// an enumeration by key, a string as text or hex. Any other type, and an enumeration value with no
// key, reaches the throw, so writing fails instead of storing what decode would refuse.
EncodedValue encode(const QMetaProperty &prop, const QVariant &value)
{
    const QMetaType type = prop.metaType();
    if (type == QMetaType::fromType<bool>())
        return {value.toBool() ? QStringLiteral("true") : QStringLiteral("false")};
    // QString::number gives e.g. "-42", which decode reads back as -42.
    if (type == QMetaType::fromType<int>())
        return {QString::number(value.toInt())};
    // By its name, which a reader of the description understands and a
    // reordered enumeration keeps.
    if (prop.isEnumType())
        if (const char *key = prop.enumerator().valueToKey(value.toInt()))
            return {QString::fromLatin1(key)};
    if (type == QMetaType::fromType<std::string>()) {
        const auto bytes = value.value<std::string>();
        if (storableAsText(bytes))
            return {QString::fromStdString(bytes)};
        return {QString::fromLatin1(QByteArray::fromStdString(bytes).toHex()), true};
    }
    // A double property, for example, is refused here.
    throw EComponentError(std::string("Property ") + prop.name() + " has a type ("
                          + type.name() + ") that a description cannot hold");
}

// The value a property takes from its stored text, or an explanation.
std::variant<QVariant, std::string> decode(const QMetaProperty &prop, const QString &text, bool hex)
{
    // A string alternative in the result is the reason for refusal; parseProperty adds the line
    // and property name.
    const QMetaType type = prop.metaType();
    // Refuses e.g. encoding="hex" on an int property instead of ignoring the attribute.
    if (hex && type != QMetaType::fromType<std::string>())
        return std::string("encoding=\"hex\" is only for byte strings");
    // Only the exact lowercase words pass: "True" or "1" is refused.
    if (type == QMetaType::fromType<bool>()) {
        if (text == u"true")
            return QVariant(true);
        if (text == u"false")
            return QVariant(false);
        return "\"" + text.toStdString() + "\" is not true or false";
    }
    if (type == QMetaType::fromType<int>()) {
        bool ok = false;
        // ok stays false for text that is not a whole number or does not fit in int, e.g. "12x" or
        // "99999999999".
        const int n = text.toInt(&ok);
        if (!ok)
            return "\"" + text.toStdString() + "\" is not a whole number";
        return QVariant(n);
    }
    if (prop.isEnumType()) {
        const QMetaEnum names = prop.enumerator();
        bool ok = false;
        const int n = names.keyToValue(text.toLatin1().constData(), &ok);
        if (!ok) {
            std::string known;
            // The separator goes before every key but the first, giving e.g. "Low, High".
            for (int i = 0; i < names.keyCount(); ++i)
                known += std::string(known.empty() ? "" : ", ") + names.key(i);
            return "\"" + text.toStdString() + "\" is not one of " + known;
        }
        return QVariant(n);
    }
    if (type == QMetaType::fromType<std::string>()) {
        // Plain text is taken as read, spaces and line breaks between the tags included.
        if (!hex)
            return QVariant::fromValue(text.toStdString());
        if (auto bytes = fromHex(text))
            return QVariant::fromValue(*bytes);
        return std::string("the value is not an even number of hex digits");
    }
    return std::string("its type cannot be read from a description");
}

// --- reading ----------------------------------------------------------------

struct StoredValue {
    // Found among StoredProperties of the component's class.
    QMetaProperty property;
    // Already decoded or taken from the environment, so building only calls the setter.
    QVariant value;
    // Line of the property's start tag, for errors raised later while building.
    qint64 line;
    std::string environmentVariable; // where the value came from, or ""
};

// One parsed component, held as a tree so that the whole description is checked before
// ComponentLoader constructs anything.
struct ComponentNode {
    // Points into the registry; std::map does not move its entries when others are added.
    const ClassEntry *entry = nullptr;
    // Start-tag line, for a duplicate name found by addChild or by SetName.
    qint64 line = 0;
    std::string name;
    // In document order, the order the setters are called in.
    std::vector<StoredValue> values;
    std::vector<ComponentNode> children;
};

// Reads a description through a QXmlStreamReader into a ComponentNode tree. Each refusal throws
// EReadError naming a line; nothing is constructed here, so a bad description leaves no half-built
// components.
class DescriptionParser {
public:
    explicit DescriptionParser(const QByteArray &xml) : reader_(xml) {}

    ComponentNode parse()
    {
        // next() skips the XML declaration, comments and processing instructions, so only blank
        // text may precede the root element.
        QXmlStreamReader::TokenType t = next();
        while (t == QXmlStreamReader::Characters && reader_.isWhitespace())
            t = next();
        if (t != QXmlStreamReader::StartElement)
            fail("the description holds no component");
        ComponentNode root = parseComponent(1);
        // Only blanks and comments may follow the component.
        while ((t = next()) != QXmlStreamReader::EndDocument)
            if (t != QXmlStreamReader::Characters || !reader_.isWhitespace())
                fail("only one component may stand at the top");
        return root;
    }

private:
    // Uses the reader's current line; failAt serves errors found after the reader has moved past
    // the tag that caused them.
    [[noreturn]] void fail(const std::string &what) const { failAt(reader_.lineNumber(), what); }

    [[noreturn]] static void failAt(qint64 line, const std::string &what)
    {
        throw EReadError("Component description, line " + std::to_string(line) + ": " + what);
    }

    // The next token that matters. A document type declaration or an entity
    // reference could change what the text says, so neither is accepted.
    QXmlStreamReader::TokenType next()
    {
        // Loops so that skipped tokens never reach a caller; a reader error such as ill-formed XML
        // becomes EReadError before the token is examined.
        for (;;) {
            const auto t = reader_.readNext();
            if (reader_.hasError())
                fail(reader_.errorString().toStdString());
            switch (t) {
            case QXmlStreamReader::StartDocument:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::DTD:
                // fail never returns, so no case falls through into the next.
                fail("a description may not declare a document type");
            // The reader reports here an entity reference it could not resolve into text.
            case QXmlStreamReader::EntityReference:
                fail("unknown entity &" + reader_.name().toString().toStdString() + ";");
            default:
                return t;
            }
        }
    }

    // Checks the current start tag against an expected local name and a list of allowed
    // attributes; a namespace on the element or any attribute is refused as well, so <component
    // class="X" size="2"> fails on size.
    void expectElement(std::u16string_view element,
                       std::initializer_list<std::u16string_view> attributes)
    {
        const auto found = reader_.qualifiedName().toString().toStdString();
        if (reader_.name() != element || !reader_.namespaceUri().isEmpty())
            fail("expected <" + QString::fromStdU16String(std::u16string(element)).toStdString()
                 + ">, found <" + found + ">");
        for (const QXmlStreamAttribute &a : reader_.attributes())
            if (!a.namespaceUri().isEmpty()
                || std::find(attributes.begin(), attributes.end(), a.qualifiedName())
                       == attributes.end())
                fail("<" + found + "> has an unknown attribute "
                     + a.qualifiedName().toString().toStdString());
    }

    // `depth` counts the outermost component as 1.
    ComponentNode parseComponent(int depth)
    {
        // On entry the reader stands on a start tag; on return it stands on this component's end
        // tag, all properties and children consumed.
        expectElement(u"component", {u"class", u"name"});
        ComponentNode node;
        node.line = reader_.lineNumber();
        const auto attrs = reader_.attributes();
        const std::string className =
            attrs.value(QLatin1StringView("class")).toString().toStdString();
        // A missing attribute reads as empty, so absence and class="" are refused alike.
        if (className.empty())
            fail("<component> has no class");
        const auto it = registry().find(className);
        if (it == registry().end())
            fail("unknown class \"" + className + "\"");
        node.entry = &it->second;
        node.name = attrs.value(QLatin1StringView("name")).toString().toStdString();
        // The name is optional; a given one must pass IsValidIdent.
        if (!node.name.empty() && !IsValidIdent(node.name))
            fail("\"" + node.name + "\" is not a valid component name");

        for (;;) {
            const auto t = next();
            // Nested elements are consumed by the recursive calls, so the first end tag seen at
            // this level is this element's own.
            if (t == QXmlStreamReader::EndElement)
                return node;
            if (t == QXmlStreamReader::Characters) {
                if (!reader_.isWhitespace())
                    fail("text outside a property");
            } else if (reader_.name() == u"component") {
                // Checked before recursing, so a child inside a class that holds no components is
                // refused before its content is read.
                if (!TComponent::StoresOwnedComponents(*node.entry->meta))
                    fail(className + " does not hold components");
                // With the limit 64 the root is at depth 1 and a child that would be at 65 is
                // refused, bounding the recursion here, in build and in writeComponent.
                if (depth == kMaxComponentDepth)
                    fail("components are nested more than " + std::to_string(kMaxComponentDepth)
                         + " levels deep");
                addChild(node, parseComponent(depth + 1));
            } else {
                // Any other element goes to parseProperty, whose expectElement refuses names other
                // than property.
                node.values.push_back(parseProperty(*node.entry->meta, className, node.values));
            }
        }
    }

    // Unnamed siblings may repeat; a second sibling with the same non-empty name is refused at its
    // own start-tag line, since the reader is already past its end tag.
    void addChild(ComponentNode &parent, ComponentNode child)
    {
        if (!child.name.empty())
            for (const auto &sibling : parent.children)
                if (sibling.name == child.name)
                    failAt(child.line, "a component named " + child.name + " already exists");
        parent.children.push_back(std::move(child));
    }

    // Parses one property of className's class, refusing a name the class does not store or one
    // already in earlier, and returns a value ready for its setter.
    StoredValue parseProperty(const QMetaObject &meta, const std::string &className,
                              const std::vector<StoredValue> &earlier)
    {
        expectElement(u"property", {u"name", u"encoding", u"env"});
        const qint64 line = reader_.lineNumber();
        const auto attrs = reader_.attributes();
        const QString name = attrs.value(QLatin1StringView("name")).toString();
        // Presence decides: any encoding value but hex is refused just below, so encoding="" is an
        // error, not plain text.
        const bool hex = attrs.hasAttribute(QLatin1StringView("encoding"));
        if (hex && attrs.value(QLatin1StringView("encoding")) != u"hex")
            fail("unknown encoding \""
                 + attrs.value(QLatin1StringView("encoding")).toString().toStdString() + "\"");

        // Searching StoredProperties refuses read-only and unstored properties; if two share a
        // name, found keeps the last match.
        std::optional<QMetaProperty> found;
        for (const QMetaProperty &p : StoredProperties(meta))
            if (QString::fromLatin1(p.name()) == name)
                found = p;
        if (!found)
            fail(className + " has no stored property \"" + name.toStdString() + "\"");
        // A property given twice is refused rather than overwritten by the later value.
        for (const auto &v : earlier)
            if (QString::fromLatin1(v.property.name()) == name)
                fail("property " + name.toStdString() + " is given twice");

        const bool fromEnvironment = attrs.hasAttribute(QLatin1StringView("env"));
        const std::string variable = attrs.value(QLatin1StringView("env")).toString().toStdString();
        const std::string takesFrom = "property " + name.toStdString()
                                      + " takes its value from environment variable " + variable;
        // These refusals come before the text is read and report the start tag's line.
        if (fromEnvironment) {
            if (!IsValidIdent(variable))
                failAt(line, "property " + name.toStdString() + " names \"" + variable
                                 + "\", which is not a valid environment variable name");
            if (hex)
                failAt(line, takesFrom + ", so it cannot have an encoding");
            if (found->metaType() != QMetaType::fromType<std::string>())
                failAt(line, "property " + name.toStdString()
                                 + " cannot take its value from environment variable " + variable
                                 + ": it is not a string");
        }

        QString text;
        // Comments are skipped by next(), so "a<!--x-->b" gives "ab"; any child element is
        // refused.
        for (auto t = next(); t != QXmlStreamReader::EndElement; t = next()) {
            if (t != QXmlStreamReader::Characters)
                fail("the value of " + name.toStdString() + " may hold only text");
            text += reader_.text();
        }
        if (fromEnvironment) {
            // Blank text is allowed, so both an empty element and one with only line breaks are
            // accepted.
            if (!text.trimmed().isEmpty())
                failAt(line, takesFrom + ", so it may hold no text");
            // Resolved here, not when building, so that a missing secret is
            // refused before anything is constructed.
            if (!qEnvironmentVariableIsSet(variable.c_str()))
                failAt(line, takesFrom + ", which is not set");
            // qgetenv yields the variable's bytes unchanged; the variable name is kept so build
            // can record it with the component.
            return {*found, QVariant::fromValue(qgetenv(variable.c_str()).toStdString()), line,
                    variable};
        }
        auto decoded = decode(*found, text, hex);
        if (auto *why = std::get_if<std::string>(&decoded))
            failAt(line, "bad value for " + name.toStdString() + ": " + *why);
        // An empty variable name marks a value taken from the text.
        return {*found, std::get<QVariant>(decoded), line, {}};
    }

    QXmlStreamReader reader_;
};

// --- writing ----------------------------------------------------------------

void writeComponent(QXmlStreamWriter &w, const TComponent &c, int depth)
{
    // Refused before writing, so no description is produced that ReadComponent's depth check would
    // refuse; the root counts as depth 1, as in the reader.
    if (depth > kMaxComponentDepth)
        throw EComponentError("Components are nested more than "
                              + std::to_string(kMaxComponentDepth)
                              + " levels deep: the description could not be read back");
    w.writeStartElement(QStringLiteral("component"));
    w.writeAttribute(QStringLiteral("class"), QString::fromStdString(c.ClassName()));
    if (const std::string name = c.Name(); !name.empty())
        w.writeAttribute(QStringLiteral("name"), QString::fromStdString(name));
    // Every stored property is written, default or not, in StoredProperties order.
    for (const QMetaProperty &prop : StoredProperties(*c.metaObject())) {
        w.writeStartElement(QStringLiteral("property"));
        w.writeAttribute(QStringLiteral("name"), QString::fromLatin1(prop.name()));
        // The value is not even read: it may be a secret the file must not hold.
        if (const std::string variable = c.EnvironmentReference(prop.name()); !variable.empty()) {
            w.writeAttribute(QStringLiteral("env"), QString::fromStdString(variable));
            // Closed with no text, which the reader requires of an env property.
            w.writeEndElement();
            continue;
        }
        // encode throws for a type it cannot store, which stops the whole write.
        const EncodedValue v = encode(prop, prop.read(&c));
        if (v.hex)
            w.writeAttribute(QStringLiteral("encoding"), QStringLiteral("hex"));
        // writeCharacters escapes markup characters itself.
        w.writeCharacters(v.text);
        w.writeEndElement();
    }
    // Children follow all properties; the reader accepts any mix.
    if (c.StoresOwnedComponents())
        for (int i = 0; i < c.ComponentCount(); ++i)
            writeComponent(w, *c.Components(i), depth + 1);
    w.writeEndElement();
}

} // namespace

// Builds a parsed description. Befriended by TComponent for csLoading and
// Loaded().
class ComponentLoader {
public:
    // Works in two phases: build creates the whole tree, each component in csLoading with its
    // values set, then Loaded() runs on each in the order built, a parent before its children. On
    // any throw the root is destroyed and the exception passes on unchanged.
    static TComponent *load(const ComponentNode &root, TComponent *owner)
    {
        // QPointer, since a Loaded() may destroy other components of the tree; a destroyed one
        // reads as null.
        std::vector<QPointer<TComponent>> built;
        std::unique_ptr<TComponent> top;
        try {
            // build frees what it made if it throws; once it returns, top owns the root.
            top.reset(build(root, owner, built));
            for (const QPointer<TComponent> &c : built) {
                if (!c) // an earlier Loaded() freed it
                    continue;
                c->Loaded();
                // Checked again because Loaded() may destroy the component itself; the flag is
                // cleared only after its own Loaded() has run.
                if (c)
                    c->d->state.setFlag(csLoading, false);
            }
        } catch (...) {
            top.reset(); // its owned components go with it
            throw;
        }
        // Released only after every Loaded() succeeded.
        return top.release();
    }

private:
    static TComponent *build(const ComponentNode &node, TComponent *owner,
                             std::vector<QPointer<TComponent>> &built)
    {
        // Frees the component on any throw below, its already-built children with it.
        std::unique_ptr<TComponent> c(node.entry->factory(owner));
        // Refuses a null result, any other class (a subclass too, since meta-objects are compared
        // exactly) or another owner, because the properties were checked against node.entry->meta.
        if (!c || c->metaObject() != node.entry->meta || c->Owner() != owner)
            throw EComponentError("The factory of " + TComponent::ClassNameOf(*node.entry->meta)
                                  + " does not make one owned as asked");
        // Set before SetName and the setters, so they run with the component marked as loading.
        c->d->state |= csLoading;
        try {
            c->SetName(node.name);
        } catch (const EComponentError &e) { // a name the owner already has
            // Rewritten with the node's line, so a bad description always surfaces as EReadError.
            throw EReadError("Component description, line " + std::to_string(node.line) + ": "
                             + e.what());
        }
        for (const StoredValue &v : node.values) {
            // write returns false when the setter cannot take the value; a setter that throws
            // passes straight through.
            if (!v.property.write(c.get(), v.value))
                throw EReadError("Component description, line " + std::to_string(v.line)
                                 + ": property " + v.property.name() + " cannot be set");
            // Recorded only for values from the environment.
            if (!v.environmentVariable.empty())
                c->d->environmentReferences.insert_or_assign(v.property.name(),
                                                           v.environmentVariable);
        }
        // Pushed before its children, so built lists the tree in preorder.
        built.push_back(c.get());
        for (const ComponentNode &child : node.children)
            build(child, c.get(), built);
        return c.release();
    }
};

// A later registration under the same name replaces the earlier one, the built-in TComponent and
// TDataModule included.
void RegisterComponentClass(const QMetaObject &meta, TComponentFactory factory)
{
    registry().insert_or_assign(TComponent::ClassNameOf(meta),
                                ClassEntry{&meta, std::move(factory)});
}

bool IsComponentClassRegistered(std::string_view className)
{
    return registry().find(className) != registry().end();
}

// Only properties both stored and writable are kept, since reading must be able to set each one a
// description holds.
std::vector<QMetaProperty> StoredProperties(const QMetaObject &meta)
{
    std::vector<QMetaProperty> result;
    // QObject's own objectName is stored as the component's name attribute.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        if (p.isStored() && p.isWritable())
            result.push_back(p);
    }
    return result;
}

QByteArray WriteComponent(const TComponent &component)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    // Autoformatting adds line breaks and indentation between elements, leaving the text of values
    // as it is.
    w.setAutoFormatting(true);
    w.writeStartDocument();
    writeComponent(w, component, 1);
    w.writeEndDocument();
    // Exceptions from writeComponent escape before this check.
    if (w.hasError())
        throw EComponentError("Cannot write the description of " + component.Name());
    return xml;
}

TComponent *ReadComponent(const QByteArray &description, TComponent *owner)
{
    // Parsing completes first, so every syntax and value error is found before anything is
    // constructed.
    const ComponentNode root = DescriptionParser(description).parse();
    return ComponentLoader::load(root, owner);
}

void WriteComponentFile(const TComponent &component, const std::string &fileName)
{
    const QByteArray xml = WriteComponent(component);
    // QSaveFile writes to a temporary file that only commit() puts in place, so a failed write
    // leaves fileName as it was.
    QSaveFile file(QString::fromStdString(fileName));
    // A short write counts as failure; commit() is then not reached and the temporary is
    // discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size() || !file.commit())
        throw Exception("Cannot write " + fileName + ": " + file.errorString().toStdString());
}

TComponent *ReadComponentFile(const std::string &fileName, TComponent *owner)
{
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception("Cannot read " + fileName + ": " + file.errorString().toStdString());
    return ReadComponent(file.readAll(), owner);
}

} // namespace gatehold

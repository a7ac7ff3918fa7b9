#include "ComponentStream.h"

#include "Component.h"
#include "Exceptions.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <map>
#include <memory>
#include <cctype>
#include <optional>
#include <variant>

namespace gatehold {

namespace {

struct ClassEntry {
    const QMetaObject *meta;
    TComponentFactory factory;
};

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

std::string unqualified(const char *className)
{
    const std::string_view name = className;
    const auto pos = name.rfind("::");
    return std::string(pos == std::string_view::npos ? name : name.substr(pos + 2));
}

// --- values -----------------------------------------------------------------

// Text that survives XML unchanged: valid UTF-8 without control characters
// (an XML reader would rewrite CR and refuses most others).
bool storableAsText(const std::string &value)
{
    const QString text = QString::fromStdString(value);
    if (text.toStdString() != value)
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            return false;
    return true;
}

std::optional<std::string> fromHex(QStringView hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    for (const QChar c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 0x7f)
            return std::nullopt;
    return QByteArray::fromHex(hex.toLatin1()).toStdString();
}

struct EncodedValue {
    QString text;
    bool hex = false;
};

EncodedValue encode(const QMetaProperty &prop, const QVariant &value)
{
    const QMetaType type = prop.metaType();
    if (type == QMetaType::fromType<bool>())
        return {value.toBool() ? QStringLiteral("true") : QStringLiteral("false")};
    if (type == QMetaType::fromType<int>())
        return {QString::number(value.toInt())};
    if (type == QMetaType::fromType<QString>())
        return {value.toString()};
    if (type == QMetaType::fromType<std::string>()) {
        const auto bytes = value.value<std::string>();
        if (storableAsText(bytes))
            return {QString::fromStdString(bytes)};
        return {QString::fromLatin1(QByteArray::fromStdString(bytes).toHex()), true};
    }
    throw EComponentError(std::string("Property ") + prop.name() + " has a type ("
                          + type.name() + ") that a description cannot hold");
}

// The value a property takes from its stored text, or an explanation.
std::variant<QVariant, std::string> decode(const QMetaProperty &prop, const QString &text, bool hex)
{
    const QMetaType type = prop.metaType();
    if (hex && type != QMetaType::fromType<std::string>())
        return std::string("encoding=\"hex\" is only for byte strings");
    if (type == QMetaType::fromType<bool>()) {
        if (text == u"true")
            return QVariant(true);
        if (text == u"false")
            return QVariant(false);
        return "\"" + text.toStdString() + "\" is not true or false";
    }
    if (type == QMetaType::fromType<int>()) {
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok)
            return "\"" + text.toStdString() + "\" is not a whole number";
        return QVariant(n);
    }
    if (type == QMetaType::fromType<QString>())
        return QVariant(text);
    if (type == QMetaType::fromType<std::string>()) {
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
    QMetaProperty property;
    QVariant value;
    qint64 line;
};

struct ComponentNode {
    const ClassEntry *entry = nullptr;
    std::string name;
    std::vector<StoredValue> values;
    std::vector<ComponentNode> children;
};

class DescriptionParser {
public:
    explicit DescriptionParser(const QByteArray &xml) : reader_(xml) {}

    ComponentNode parse()
    {
        if (!reader_.readNextStartElement())
            fail(reader_.hasError() ? reader_.errorString().toStdString()
                                    : "the description holds no component");
        ComponentNode root = parseComponent();
        while (!reader_.atEnd()) {
            reader_.readNext();
            if (reader_.isStartElement())
                fail("only one component may stand at the top");
        }
        checkReader();
        return root;
    }

private:
    [[noreturn]] void fail(const std::string &what) const
    {
        throw EReadError("Component description, line " + std::to_string(reader_.lineNumber())
                         + ": " + what);
    }

    void checkReader() const
    {
        if (reader_.hasError())
            fail(reader_.errorString().toStdString());
    }

    void expect(std::u16string_view element)
    {
        if (reader_.name() != element)
            fail("expected <" + QString::fromStdU16String(std::u16string(element)).toStdString()
                 + ">, found <" + reader_.name().toString().toStdString() + ">");
    }

    ComponentNode parseComponent()
    {
        expect(u"component");
        ComponentNode node;
        const auto attrs = reader_.attributes();
        const std::string className = attrs.value(QLatin1StringView("class")).toString().toStdString();
        if (className.empty())
            fail("<component> has no class");
        const auto it = registry().find(className);
        if (it == registry().end())
            fail("unknown class \"" + className + "\"");
        node.entry = &it->second;
        node.name = attrs.value(QLatin1StringView("name")).toString().toStdString();

        while (reader_.readNextStartElement()) {
            if (reader_.name() == u"property")
                node.values.push_back(parseProperty(*node.entry->meta, className, node.values));
            else if (reader_.name() == u"component")
                addChild(node, parseComponent());
            else
                expect(u"property");
        }
        checkReader();
        return node;
    }

    void addChild(ComponentNode &parent, ComponentNode child)
    {
        if (!child.name.empty())
            for (const auto &sibling : parent.children)
                if (sibling.name == child.name)
                    fail("a component named " + child.name + " already exists");
        parent.children.push_back(std::move(child));
    }

    StoredValue parseProperty(const QMetaObject &meta, const std::string &className,
                              const std::vector<StoredValue> &earlier)
    {
        const qint64 line = reader_.lineNumber();
        const auto attrs = reader_.attributes();
        const QString name = attrs.value(QLatin1StringView("name")).toString();
        const QStringView encoding = attrs.value(QLatin1StringView("encoding"));
        if (!encoding.isEmpty() && encoding != u"hex")
            fail("unknown encoding \"" + encoding.toString().toStdString() + "\"");

        std::optional<QMetaProperty> found;
        for (const QMetaProperty &p : StoredProperties(meta))
            if (QString::fromLatin1(p.name()) == name)
                found = p;
        if (!found)
            fail(className + " has no stored property \"" + name.toStdString() + "\"");
        for (const auto &v : earlier)
            if (QString::fromLatin1(v.property.name()) == name)
                fail("property " + name.toStdString() + " is given twice");

        const QString text = reader_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        checkReader();
        auto decoded = decode(*found, text, !encoding.isEmpty());
        if (auto *why = std::get_if<std::string>(&decoded)) {
            throw EReadError("Component description, line " + std::to_string(line)
                             + ": bad value for " + name.toStdString() + ": " + *why);
        }
        return {*found, std::get<QVariant>(decoded), line};
    }

    QXmlStreamReader reader_;
};

// --- writing ----------------------------------------------------------------

void writeComponent(QXmlStreamWriter &w, const TComponent &c)
{
    w.writeStartElement(QStringLiteral("component"));
    w.writeAttribute(QStringLiteral("class"), QString::fromStdString(c.ClassName()));
    if (const std::string name = c.Name(); !name.empty())
        w.writeAttribute(QStringLiteral("name"), QString::fromStdString(name));
    for (const QMetaProperty &prop : StoredProperties(*c.metaObject())) {
        const EncodedValue v = encode(prop, prop.read(&c));
        w.writeStartElement(QStringLiteral("property"));
        w.writeAttribute(QStringLiteral("name"), QString::fromLatin1(prop.name()));
        if (v.hex)
            w.writeAttribute(QStringLiteral("encoding"), QStringLiteral("hex"));
        w.writeCharacters(v.text);
        w.writeEndElement();
    }
    if (c.StoresOwnedComponents())
        for (int i = 0; i < c.ComponentCount(); ++i)
            writeComponent(w, *c.Components(i));
    w.writeEndElement();
}

} // namespace

// Builds a parsed description. Befriended by TComponent for csLoading and
// Loaded().
class ComponentLoader {
public:
    static TComponent *load(const ComponentNode &root, TComponent *owner)
    {
        std::vector<TComponent *> built;
        std::unique_ptr<TComponent> top;
        try {
            top.reset(build(root, owner, built));
            for (TComponent *c : built) {
                c->Loaded();
                c->state_.setFlag(csLoading, false);
            }
        } catch (...) {
            top.reset(); // its owned components go with it
            throw;
        }
        return top.release();
    }

private:
    static TComponent *build(const ComponentNode &node, TComponent *owner,
                             std::vector<TComponent *> &built)
    {
        std::unique_ptr<TComponent> c(node.entry->factory(owner));
        c->state_ |= csLoading;
        c->SetName(node.name);
        for (const StoredValue &v : node.values)
            if (!v.property.write(c.get(), v.value))
                throw EReadError("Component description, line " + std::to_string(v.line)
                                 + ": property " + v.property.name() + " cannot be set");
        built.push_back(c.get());
        for (const ComponentNode &child : node.children)
            build(child, c.get(), built);
        return c.release();
    }
};

void RegisterComponentClass(const QMetaObject &meta, TComponentFactory factory)
{
    registry().insert_or_assign(unqualified(meta.className()),
                                ClassEntry{&meta, std::move(factory)});
}

bool IsComponentClassRegistered(std::string_view className)
{
    return registry().find(className) != registry().end();
}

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
    w.setAutoFormatting(true);
    w.writeStartDocument();
    writeComponent(w, component);
    w.writeEndDocument();
    return xml;
}

TComponent *ReadComponent(const QByteArray &description, TComponent *owner)
{
    const ComponentNode root = DescriptionParser(description).parse();
    return ComponentLoader::load(root, owner);
}

void WriteComponentFile(const TComponent &component, const std::string &fileName)
{
    const QByteArray xml = WriteComponent(component);
    QSaveFile file(QString::fromStdString(fileName));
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

#include "Component.h"

#include "ComponentStream.h"
#include "Exceptions.h"

#include <QMetaClassInfo>

#include <algorithm>

namespace gatehold {

TComponent::TComponent(TComponent *owner) : QObject(owner), owner_(owner)
{
    if (owner_) {
        owner_->components_.push_back(this);
        if (owner_->state_.testFlag(csDesigning))
            state_ |= csDesigning;
    }
}

TComponent::~TComponent()
{
    // Owned components go first, while this object is still whole: each one
    // takes itself off components_ as it is destroyed.
    while (!components_.empty())
        delete components_.back();
    if (owner_) {
        auto &siblings = owner_->components_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

TComponent *TComponent::FindComponent(std::string_view name) const
{
    if (name.empty())
        return nullptr;
    for (TComponent *c : components_)
        if (c->Name() == name)
            return c;
    return nullptr;
}

std::string TComponent::Name() const { return objectName().toStdString(); }

void TComponent::SetName(const std::string &name)
{
    if (name == Name())
        return;
    if (!name.empty() && !IsValidIdent(name))
        throw EComponentError("\"" + name + "\" is not a valid component name");
    if (owner_ && owner_->FindComponent(name))
        throw EComponentError("A component named " + name + " already exists");
    setObjectName(QString::fromStdString(name));
}

std::string TComponent::ClassNameOf(const QMetaObject &meta)
{
    const std::string_view qualified = meta.className();
    const auto pos = qualified.rfind("::");
    return std::string(pos == std::string_view::npos ? qualified : qualified.substr(pos + 2));
}

void TComponent::SetDesigning(bool designing)
{
    state_.setFlag(csDesigning, designing);
    for (TComponent *c : components_)
        c->SetDesigning(designing);
}

bool TComponent::StoresOwnedComponents(const QMetaObject &meta)
{
    const int i = meta.indexOfClassInfo("StoresOwnedComponents");
    return i >= 0 && std::string_view(meta.classInfo(i).value()) == "true";
}

std::string TComponent::EnvironmentReference(std::string_view property) const
{
    const auto it = environmentReferences_.find(property);
    return it == environmentReferences_.end() ? std::string() : it->second;
}

void TComponent::SetEnvironmentReference(const std::string &property, const std::string &variable)
{
    if (variable.empty()) {
        environmentReferences_.erase(property);
        return;
    }
    if (!IsValidIdent(variable))
        throw EComponentError("\"" + variable + "\" is not a valid environment variable name");
    // Checked here rather than when writing, so that a description can never
    // be asked to drop a value it has no way to get back.
    const auto stored = StoredProperties(*metaObject());
    const bool storedString =
        std::any_of(stored.begin(), stored.end(), [&](const QMetaProperty &p) {
            return property == p.name() && p.metaType() == QMetaType::fromType<std::string>();
        });
    if (!storedString)
        throw EComponentError(ClassName() + " has no stored string property \"" + property
                              + "\" to take from environment variable " + variable);
    environmentReferences_.insert_or_assign(property, variable);
}

void TComponent::Loaded() { state_.setFlag(csLoading, false); }

void TComponent::EndLoading()
{
    Loaded();
    state_.setFlag(csLoading, false);
}

bool IsValidIdent(std::string_view name) noexcept
{
    const auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    if (name.empty() || !letter(name[0]))
        return false;
    return std::all_of(name.begin() + 1, name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

} // namespace gatehold

// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <Component.h>
#include <Exceptions.h>

#include <string>
#include <vector>

namespace gatehold::test {

// A component that writes each setter call and Loaded() into a shared log,
// with whether it ran while loading. Its properties are declared out of
// alphabetical order, so code that sorts them cannot pass for code that keeps
// the declaration order.
class TProbe : public TComponent {
    Q_OBJECT
    Q_PROPERTY(bool Zeta READ Zeta WRITE SetZeta)
    Q_PROPERTY(int Alpha READ Alpha WRITE SetAlpha)
    Q_PROPERTY(std::string Middle READ Middle WRITE SetMiddle)
    Q_PROPERTY(std::string Bytes READ Bytes WRITE SetBytes)
    Q_PROPERTY(int Scratch READ Scratch WRITE SetScratch STORED false)
    Q_PROPERTY(std::string Draft READ Draft WRITE SetDraft STORED false)

public:
    using TComponent::TComponent;

    static std::vector<std::string> &Log()
    {
        static std::vector<std::string> log;
        return log;
    }

    bool Zeta() const { return zeta_; }
    void SetZeta(bool v) { note("Zeta"); zeta_ = v; }
    int Alpha() const { return alpha_; }
    void SetAlpha(int v) { note("Alpha"); alpha_ = v; }
    std::string Middle() const { return middle_; }
    void SetMiddle(const std::string &v)
    {
        if (v == "explode")
            throw Exception("setter refused " + v);
        note("Middle");
        middle_ = v;
    }
    std::string Bytes() const { return bytes_; }
    void SetBytes(const std::string &v) { note("Bytes"); bytes_ = v; }
    int Scratch() const { return scratch_; }
    void SetScratch(int v) { scratch_ = v; }
    std::string Draft() const { return draft_; }
    void SetDraft(const std::string &v) { draft_ = v; }

protected:
    void Loaded() override
    {
        note("Loaded");
        if (middle_ == "fail-on-load")
            throw Exception("Loaded refused");
        TComponent::Loaded();
    }

private:
    void note(const char *what)
    {
        Log().push_back(Name() + "." + what
                        + (ComponentState().testFlag(csLoading) ? " (loading)" : ""));
    }

    bool zeta_ = false;
    int alpha_ = 0;
    std::string middle_;
    std::string bytes_;
    int scratch_ = 0;
    std::string draft_;
};

// A container whose Loaded() frees the first component it owns, as a form may
// drop a component it no longer wants.
class TProbeModule : public TDataModule {
    Q_OBJECT

public:
    using TDataModule::TDataModule;

protected:
    void Loaded() override
    {
        TDataModule::Loaded();
        if (ComponentCount() > 0)
            delete Components(0);
    }
};

// Derived classes report their own class name.
class TProbeChild : public TProbe {
    Q_OBJECT

public:
    using TProbe::TProbe;
};

} // namespace gatehold::test

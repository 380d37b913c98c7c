// The identity block of every class the host makes by name: the name it is stored under, the
// factory the host calls, and the display name and icon its menus show. Written once here so
// that the nine classes cannot drift apart; each class defines m_ClassName and
// stcreateInstance in its own source file.
#pragma once

// nameId and iconId are expressions evaluated on every call (0 where the class shows none).
// clang-format off
#define VX_CLASS_IDENTITY(nameId, iconId)                                                      \
    static const AString m_ClassName;                                                          \
    static const AString& stgetClassName() { return m_ClassName; }                             \
    static ARoot* stcreateInstance();                                                          \
    const AString& getClassName() const override { return m_ClassName; }                       \
    unsigned getDisplayNameID() const override { return nameId; }                              \
    unsigned getDisplayIconID() const override { return iconId; }                              \
    ARoot* createInstance() const override { return stcreateInstance(); }
// clang-format on

#pragma once
// Data assets: named, typed records loaded once from assets/data/NAME.json
// ({"type": "Settings", "fields": {...}}) and kept for the whole run.

#include <memory>
#include <string>

#include "engine/core/handle.h"

namespace engine {

class Fields;

class DataAsset : public Lifetime {
public:
    ~DataAsset() override = default;
    virtual const char* typeName() const = 0;
    virtual void reflect(Fields&) {}
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};

}  // namespace engine

#define SANDBOX_ASSET(Type)                                             \
public:                                                                 \
    static constexpr const char* kTypeName = #Type;                     \
    const char* typeName() const override { return kTypeName; }         \
                                                                        \
private:

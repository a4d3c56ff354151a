#pragma once
// A machine registry for the decision tests: keys with a DisplayName given as the exact bytes
// the query writes, and a log of every call in order.
#include "registry/machine_registry.h"
#include "text/utf8.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace famenu::testing {

class FakeMachineRegistry final : public MachineRegistry {
public:
    // The query copies `bytes` when they fit the buffer (NUL included if the test put one in)
    // and returns kRegistryMoreData without touching the buffer when they do not.
    void addKey(const std::string& path, std::optional<std::string> displayNameBytes)
    {
        keys_[path] = std::move(displayNameBytes);
    }

    // "open <path>", "query <path> <value>", "close <path>".
    const std::vector<std::string>& calls() const { return calls_; }

    std::vector<std::string> openedPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& call : calls_) {
            if (call.starts_with("open "))
                paths.push_back(call.substr(5));
        }
        return paths;
    }

    long openKey(std::string_view path, KeyHandle& out) override
    {
        calls_.push_back("open " + std::string(path));
        const auto key = keys_.find(std::string(path));
        if (key == keys_.end())
            return kRegistryFileNotFound;
        handles_.push_back(key->first);
        out = handles_.size();
        return kRegistrySuccess;
    }

    long queryValue(KeyHandle key, std::string_view valueName, unsigned long& type, unsigned char* data,
                    unsigned long& size) override
    {
        const std::string& path = handles_.at(key - 1);
        calls_.push_back("query " + path + " " + std::string(valueName));
        const auto& bytes = keys_.at(path);
        if (valueName != "DisplayName" || !bytes)
            return kRegistryFileNotFound;
        type = kRegSz;
        if (bytes->size() > size) {
            size = static_cast<unsigned long>(bytes->size());
            return kRegistryMoreData;
        }
        std::copy(bytes->begin(), bytes->end(), data);
        size = static_cast<unsigned long>(bytes->size());
        return kRegistrySuccess;
    }

    void closeKey(KeyHandle key) override { calls_.push_back("close " + handles_.at(key - 1)); }

    // Latin-1, so that tests can see the buffer is decoded.
    std::string ansiToUtf8(std::string_view bytes) const override
    {
        std::string utf8;
        for (const char c : bytes)
            text::appendUtf8(utf8, static_cast<unsigned char>(c));
        return utf8;
    }

private:
    std::map<std::string, std::optional<std::string>> keys_;
    std::vector<std::string> handles_;
    std::vector<std::string> calls_;
};

}  // namespace famenu::testing

// The machine registry of Windows, in the 32-bit view: the suite's installer is a 32-bit
// program and registers itself there. The packaged program is 32-bit and reads that view by
// itself; the flag keeps a 64-bit build (a Windows developer's Qt 6 build) reading the same.
#include "registry/machine_registry.h"

#include <windows.h>
#include <string>

namespace famenu {
namespace {

HKEY toHkey(KeyHandle key)
{
    return reinterpret_cast<HKEY>(key);
}

class WindowsMachineRegistry final : public MachineRegistry {
public:
    long openKey(std::string_view path, KeyHandle& out) override
    {
        HKEY key = nullptr;
        const LSTATUS status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, std::string(path).c_str(), 0,
                                             KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key);
        if (status == ERROR_SUCCESS)
            out = reinterpret_cast<KeyHandle>(key);
        return status;
    }

    long queryValue(KeyHandle key, std::string_view valueName, unsigned long& type, unsigned char* data,
                    unsigned long& size) override
    {
        DWORD valueType = type;
        DWORD valueSize = size;
        const LSTATUS status = RegQueryValueExA(toHkey(key), std::string(valueName).c_str(), nullptr,
                                                &valueType, data, &valueSize);
        type = valueType;
        size = valueSize;
        return status;
    }

    void closeKey(KeyHandle key) override { RegCloseKey(toHkey(key)); }

    std::string ansiToUtf8(std::string_view bytes) const override
    {
        if (bytes.empty())
            return {};
        const int length = static_cast<int>(bytes.size());
        const int wideLength = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, wide.data(), wideLength);
        const int utf8Length =
            WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(utf8Length), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), utf8Length, nullptr, nullptr);
        return utf8;
    }
};

}  // namespace

MachineRegistry& machineRegistry()
{
    static WindowsMachineRegistry registry;
    return registry;
}

}  // namespace famenu

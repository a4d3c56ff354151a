#include "app/instance_guard.h"

#include <windows.h>

// A named mutex: the system closes it with the last handle, also when the holder crashes.
namespace famenu {

struct InstanceGuard::Impl {
    std::string name;
    HANDLE mutex = nullptr;
};

InstanceGuard::InstanceGuard(std::string name) : impl_(std::make_unique<Impl>())
{
    impl_->name = std::move(name);
}

InstanceGuard::~InstanceGuard()
{
    if (impl_->mutex)
        CloseHandle(impl_->mutex);
}

bool InstanceGuard::acquire()
{
    if (impl_->mutex)
        return true;
    const std::string full = "Local\\" + impl_->name;
    HANDLE mutex = CreateMutexA(nullptr, FALSE, full.c_str());
    if (!mutex)
        return true;  // cannot tell: better to run than to refuse
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    impl_->mutex = mutex;
    return true;
}

std::string instanceNameOf(std::string_view deliverable)
{
    return "famenu-repair." + std::string(deliverable);
}

}  // namespace famenu

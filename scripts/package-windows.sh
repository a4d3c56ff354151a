#!/usr/bin/env bash
# The packages for Windows administrators, per edition: a zip to unzip and run, and an MSI to
# install for all users.
#   scripts/package-windows.sh [--deployment FILE] [SIGNING KEY] [WINDOWS_BUILD_DIR]
# (default build dir: build-win). Writes dist/famenu-repair-<edition>-windows.zip, each
# holding one folder with the 32-bit executable, the Qt 5.15 DLLs and plugins it loads, the
# compiler's runtime DLLs, the licence texts and 说明.txt, and
# dist/famenu-repair-<edition>-windows.msi, which installs that folder (scripts/windows-msi.py);
# they run on Windows 7 SP1 to 11, 32- and 64-bit (tests/windows/windows7_loading_test.py
# proves it from the import tables). Every DLL that any file of the folder imports is either in
# the folder or one of Windows' own; anything else stops the script.
# --deployment FILE builds the programs anew with that deployment settings file
# (scripts/build-windows.sh). SIGNING KEY is what scripts/sign-windows.sh takes (a PKCS#11
# module, key and certificate, or a PKCS#12 file, and a time-stamp server): every .exe and
# .dll of the packages and every MSI is then signed, the key's PIN taken from
# FAMENU_SIGNING_PIN or asked once at the start; without it nothing is, and the script says
# so. The packages reach dist/ only when all of them are made and signed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deployment='' signing=() build_arg=''
while (($#)); do
  case $1 in
    --deployment) deployment=$(realpath "$2"); shift 2 ;;
    --pkcs11-module | --key | --cert | --pkcs12 | --timestamp) signing+=("$1" "$2"); shift 2 ;;
    -*) echo "package-windows: unknown option $1" >&2; exit 2 ;;
    *) build_arg=$1; shift ;;
  esac
done
build=$(realpath -m "${build_arg:-build-win}")
# The key's PIN is asked once, at the start, for both rounds of signing below.
if ((${#signing[@]})) && [[ -z ${FAMENU_SIGNING_PIN+set} ]]; then
  [[ -t 0 ]] || { echo "package-windows: set FAMENU_SIGNING_PIN (no terminal to ask on)" >&2; exit 1; }
  read -r -s -p "PIN or password of the signing key: " FAMENU_SIGNING_PIN
  echo >&2
  export FAMENU_SIGNING_PIN
fi
if [[ -n $deployment ]]; then
  bash scripts/build-windows.sh --deployment "$deployment" "$build" >&2
fi
qt=$(bash scripts/qt-windows.sh)
dist=$root/dist
objdump=i686-w64-mingw32-objdump
strip=i686-w64-mingw32-strip
runtime_dirs=(
  "$(dirname "$(i686-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
  "$(dirname "$(i686-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")"
)
# Windows' own DLLs, as 32-bit Wine provides them; which of them Windows 7 has is the
# loading test's to prove.
windows_dlls=/usr/lib/i386-linux-gnu/wine/i386-windows

imports_of() { "$objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'; }

# find's NUL-separated list into the array named by $1. A find whose output a process
# substitution fed would fail unseen and leave files out; here its failure ends the packaging.
find_into() {
  local -n found_list=$1
  shift
  local list_file
  list_file=$(mktemp)
  if ! find "$@" -print0 >"$list_file"; then
    rm -f "$list_file"
    echo "package-windows: find $* failed" >&2
    exit 1
  fi
  # shellcheck disable=SC2034  # the caller's
  mapfile -d '' found_list <"$list_file"
  rm -f "$list_file"
}

# Finds an imported DLL among Qt's and the runtime's, or says it is Windows' own.
provider_of() {
  local name=$1 dir
  for dir in "$qt/bin" "${runtime_dirs[@]}"; do
    [[ -f $dir/$name ]] && { echo "$dir/$name"; return; }
  done
  if [[ -n $(find "$windows_dlls" -maxdepth 1 -iname "$name" -print -quit) || $name == api-ms-win-* ]]; then
    echo windows
    return
  fi
  echo "package-windows: no provider of $name" >&2
  return 1
}

# Copies the DLLs that the files of a folder import, and theirs, until nothing is missing.
complete_imports() {
  local folder=$1 changed=1 file name provider imports images
  while ((changed)); do
    changed=0
    find_into images "$folder" -type f \( -iname '*.exe' -o -iname '*.dll' \)
    for file in "${images[@]}"; do
      imports=$(imports_of "$file")
      while IFS= read -r name; do
        [[ -n $name ]] || continue
        [[ -n $(find "$folder" -maxdepth 1 -iname "$name" -print -quit) ]] && continue
        provider=$(provider_of "$name")
        [[ $provider == windows ]] && continue
        cp "$provider" "$folder/"
        changed=1
      done <<<"$imports"
    done
  done
}

readme_text() {
  cat <<'TEXT'
固定资产菜单修复工具（@EDITION@，工具编号 @NUMBER@）

用途
当 @EDITION@ 固定资产模块的期间数据互相不一致、固定资产菜单无法使用时，本工具以 SA 身份
登录 SQL Server，显示所选账套和年度的六个期间值，检测其中的不一致，并在您选择最后结账月份、
确认已做好数据备份之后将其修复。修复前请务必备份账套数据。
备份窗口中的“立即备份…”在服务器上备份 QMSYSTEM 和账套数据库（服务器默认备份文件夹，文件的完整路径显示在窗口中），校验通过后自动勾选；可用 SQL Server 自带工具还原。
工具栏的“撤销修复”把本次运行中对当前账套和年度所做的最后一次修复逐行改回修复前的值；只要其中任何一个值在修复后已被 W7 或他人改动，它就不做任何改动并指出改动之处。退出本工具后、或对更早的修复，请用修复前的备份还原。

安装
推荐使用安装程序 @DELIVERABLE@-windows.msi：它为所有用户安装到只有管理员才能修改的
Program Files 文件夹，在开始菜单中添加快捷方式，并可在“程序和功能”中卸载；新版本会直接替换旧版本。
脚本或组策略部署可静默安装：msiexec /i @DELIVERABLE@-windows.msi /qn，静默卸载：msiexec /x @DELIVERABLE@-windows.msi /qn。
zip 包只可解压到只有管理员才能写入的文件夹：Windows 在程序启动前会从程序所在的文件夹加载 DLL，
能写入该文件夹的任何人都可以借此让自己的代码以运行本工具的用户身份执行，并能读取 SA 密码；
C:\ 下新建的文件夹默认允许每个登录用户写入。

运行
从开始菜单启动“ZorvikERP－固定资产菜单修复工具 @EDITION@”。使用 zip 包时，请由管理员把它解压到
C:\Program Files (x86)（32 位 Windows 为 C:\Program Files）或其他只有管理员可以写入的文件夹中，
不要解压到在 C:\ 下新建的文件夹、桌面或下载文件夹（原因见上文“安装”），然后进入 @DELIVERABLE@
文件夹，双击 @DELIVERABLE@.exe。本工具只在装有 @EDITION@ 的计算机上运行；
文件夹中的其他文件都是程序运行所需，请勿删除或移动。

需要的 ODBC 驱动
本工具通过 ODBC 连接 SQL Server，按以下顺序尝试本机已安装的驱动：
  ODBC Driver 18 for SQL Server、ODBC Driver 17 for SQL Server、SQL Server（Windows 自带）。
只有当一个驱动无法加载或根本连不上服务器时才换用下一个；密码被拒绝、登录超时、加密协商（TLS 握手）
中或之后的失败都会显示该驱动的错误信息并停止登录，不会改用较弱的驱动。
连接会被加密，但本工具不检查服务器的证书（SQL Server 通常使用自签名证书），因此加密能防止网络上的
窃听，却不能识别冒充服务器的第三方。
本工具是 32 位程序，适用于 Windows 7 SP1 或更高版本（32 位或 64 位），使用 32 位 ODBC 驱动。
每个 Windows 都自带“SQL Server”驱动，一般无需另行安装。如需新版驱动，请在微软官方网站搜索
“ODBC Driver 18 for SQL Server”下载安装：64 位 Windows 选择 x64 安装程序（其中包含 32 位驱动），
32 位 Windows 选择 x86 安装程序。

许可
本工具使用 Qt（LGPL 3.0）和 GCC/mingw-w64 运行库，其许可文本在 licenses 文件夹中。
TEXT
}

# The editions as this build's programs were made: its own famenu-editions, under Wine.
editions=$(bash cmake/wine-run.sh "$build/wineprefix" "$build/bin/famenu-editions.exe" </dev/null)
[[ -n $editions ]] || { echo "package-windows: famenu-editions.exe printed no edition" >&2; exit 1; }

# What the installers show: the version the build was configured with and the publisher of its
# deployment settings (the welcome window's company).
cache=$build/CMakeCache.txt
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cache")
settings=$(sed -n 's/^FAMENU_DEPLOYMENT_FILE:FILEPATH=//p' "$cache")
publisher=$(cmake -DFAMENU_DEPLOYMENT_FILE="$settings" -DPRINT=company -P cmake/Deployment.cmake)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/dist"

while IFS=$'\t' read -r deliverable edition number; do
  exe=$build/bin/$deliverable.exe
  [[ -f $exe ]] || { echo "package-windows: $exe is not built" >&2; exit 1; }
  folder=$stage/$deliverable
  mkdir -p "$folder/platforms" "$folder/styles" "$folder/licenses"
  cp "$exe" "$folder/"
  # The windows platform and the style the windows are drawn in on Windows.
  cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
  cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"
  complete_imports "$folder"
  find "$folder" -type f \( -iname '*.exe' -o -iname '*.dll' \) -exec "$strip" --strip-unneeded {} +

  for text in "$qt"/licenses/*; do  # Qt's LICENSE.LGPL3 and LICENSE.GPL3, to open with Notepad
    cp "$text" "$folder/licenses/$(basename "$text").txt"
  done
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$folder/licenses/GCC-runtime-copyright.txt"
  cp /usr/share/doc/mingw-w64-common/copyright "$folder/licenses/mingw-w64-copyright.txt"
  number=$(printf '%03d' "$number")
  # Notepad reads UTF-8 reliably with a byte-order mark and CRLF line ends.
  {
    printf '\xef\xbb\xbf'
    readme_text | sed -e "s/@EDITION@/$edition/g" -e "s/@NUMBER@/$number/g" \
      -e "s/@DELIVERABLE@/$deliverable/g" -e 's/$/\r/'
  } >"$folder/说明.txt"
done <<<"$editions"

# Every program and DLL of every package, signed before it is packed (or said to be unsigned).
find_into images "$stage" -path "$stage/dist" -prune -o -type f \( -iname '*.exe' -o -iname '*.dll' \)
bash scripts/sign-windows.sh "${signing[@]}" "${images[@]}"

while IFS=$'\t' read -r deliverable edition number; do
  folder=$stage/$deliverable
  zip_file=$stage/dist/$deliverable-windows.zip
  python3 - "$stage" "$deliverable" "$zip_file" <<'PY'
# Entries sorted and dated alike, so the same build gives the same zip; names in UTF-8
# (Python marks them so), which Windows' own unzip reads.
import os, sys, zipfile
stage, folder, target = sys.argv[1:]
paths = []
for base, dirs, files in os.walk(os.path.join(stage, folder)):
    paths += [os.path.join(base, f) for f in files]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
    for path in sorted(paths):
        info = zipfile.ZipInfo(os.path.relpath(path, stage), (2026, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        with open(path, "rb") as data:
            archive.writestr(info, data.read())
PY
  python3 scripts/windows-msi.py --folder "$folder" --edition "$edition" --version "$version" \
    --publisher "$publisher" --output "$stage/dist/$deliverable-windows.msi"
done <<<"$editions"
installers=()
find_into installers "$stage/dist" -name '*.msi'
bash scripts/sign-windows.sh "${signing[@]}" "${installers[@]}"

# All made and signed: into dist/ together.
mkdir -p "$dist"
while IFS=$'\t' read -r deliverable edition number; do
  for made in "$stage/dist/$deliverable-windows".{zip,msi}; do
    mv "$made" "$dist/"
  done
  unzipped=$(du -sb "$stage/$deliverable" | cut -f1)
  zip_file=$dist/$deliverable-windows.zip
  echo "package-windows: $zip_file ($((unzipped / 1024 / 1024)) MB unzipped, $(($(stat -c %s "$zip_file") / 1024 / 1024)) MB zipped)," \
    "$(($(stat -c %s "$dist/$deliverable-windows.msi") / 1024 / 1024)) MB as MSI"
done <<<"$editions"

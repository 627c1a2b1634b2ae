#!/bin/bash
# Installs, once, what the build and the tests need and this machine lacks.
set -e
pkgs="cmake make g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
      googletest wine64 xvfb xdotool x11-apps imagemagick fonts-liberation2 fonts-wine locales python3"
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "deps: installing$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq $missing >/dev/null
fi
# Wine takes its ANSI code page and interface language from the locale.
need_gen=""
for l in ru_RU uk_UA; do
  locale -a 2>/dev/null | grep -qi "^$l.utf8$" || need_gen=1
done
if [ -n "$need_gen" ]; then
  sed -i 's/^# *\(ru_RU.UTF-8\)/\1/; s/^# *\(uk_UA.UTF-8\)/\1/' /etc/locale.gen
  locale-gen >/dev/null
fi

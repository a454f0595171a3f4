# Functions for scripts that read Debian's archive through an apt
# configuration of their own, in a folder of the cache, so that the
# machine's apt sources are read for the archive's address and key but
# left as they are. Sourced by scripts/build-windows-libs and
# scripts/qemu-i386-emulator.

own_release=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)

# own_apt_options STATE: sets the array apt_options to an apt configuration
# whose sources list, lists and downloads live in the folder STATE.
own_apt_options() {
  local state=$1
  mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
  apt_options=(
    -o Dir::Etc::SourceList="$state/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::Etc::Preferences=/dev/null -o Dir::Etc::PreferencesParts=/dev/null
    -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache"
    -o Dir::State::status=/dev/null
    -o APT::Sandbox::User="$(id -un)" -o Acquire::Retries=2
  )
}

# system_entry FIELD SUITE: the FIELD (URIs, Signed-By) of the machine's
# deb822 apt entry that lists SUITE.
system_entry() {
  local field=$1 suite=$2
  cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v field="$field" -v suite="$suite" '
    function flush() { if (suites ~ "(^| )" suite "( |$)" && value != "" && !done) { print value; done = 1 } }
    /^$/ { flush(); suites = ""; value = ""; next }
    /^Suites:/ { sub(/^Suites: */, ""); suites = $0 }
    index($0, field ":") == 1 { sub("^" field ": *", ""); split($0, words, " "); value = words[1] }
    END { flush() }'
}

# archive_entry TYPE ARCHIVE SUITE: a one-line apt entry (TYPE deb or
# deb-src) for SUITE's main component, on the archive (debian or
# debian-security) whose address and key the machine's own entries give;
# nothing when the machine has no entry for that archive.
archive_entry() {
  local type=$1 archive=$2 suite=$3 address keyring
  case $archive in
    debian) address=$(system_entry URIs "$own_release") ;;
    debian-security) address=$(system_entry URIs "$own_release-security") ;;
  esac
  keyring=$(system_entry Signed-By "$own_release")
  [[ -n $address ]] || return 0
  echo "$type${keyring:+ [signed-by=$keyring]} $address $suite main"
}

# lists_are_fresh STATE: whether the lists in STATE were refreshed in the
# last day, with the sources list as it is now.
lists_are_fresh() {
  [[ -n $(find "$1/updated" -mmin -1440 2>/dev/null) ]] && cmp -s "$1/sources.list" "$1/updated"
}

# refresh_lists STATE: refreshes the lists; fails on any fetch error.
refresh_lists() {
  apt-get "${apt_options[@]}" update -qq --error-on=any >/dev/null 2>&1 && cp "$1/sources.list" "$1/updated"
}

// A read-only registry accessor over a hive of typed values.
//
// Values keep the bytes Windows would store: texts as UTF-16LE with their terminating null,
// integers little-endian. That keeps the size rules of the reads ("more than 4 bytes") the same
// on every backend. Key and value names compare case-insensitively, as on Windows.
//
// Backends: the real registry on Windows; on Linux a hive built once from the machine's own
// records (Registry_linux.cpp); MemoryRegistry for tests. Nothing ever writes to a registry.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Classes.h"
#include "platform/system/SysUtils.h"

namespace plat {

class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

// The predefined roots, with their Windows handle values.
enum class TRootKey : std::uint32_t {
  ClassesRoot = 0x80000000u,
  CurrentUser = 0x80000001u,
  LocalMachine = 0x80000002u,
  Users = 0x80000003u,
};
inline constexpr TRootKey HKEY_LOCAL_MACHINE = TRootKey::LocalMachine;
inline constexpr TRootKey HKEY_CURRENT_USER = TRootKey::CurrentUser;

// The two keys under HKEY_LOCAL_MACHINE that the start-up report reads, and that the Linux
// machine hive builds: the first processor, and the operating system.
inline constexpr const char* kCentralProcessorKey =
    "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
inline constexpr const char* kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// Value types, with the Windows type codes.
enum class TRegType : std::uint32_t {
  None = 0,
  Sz = 1,
  ExpandSz = 2,
  Binary = 3,
  Dword = 4,
  DwordBigEndian = 5,
  Link = 6,
  MultiSz = 7,
  Qword = 11,
};

struct TRegValue {
  TRegType Type = TRegType::None;
  std::vector<std::uint8_t> Data;

  static TRegValue String(const std::string& utf8);        // REG_SZ, null-terminated
  static TRegValue ExpandString(const std::string& utf8);  // REG_EXPAND_SZ, null-terminated
  static TRegValue Dword(std::uint32_t value);
  static TRegValue Qword(std::uint64_t value);
  static TRegValue Binary(std::vector<std::uint8_t> bytes);
};

// UTF-8 <-> the UTF-16LE bytes of a registry text (no terminator added or expected).
std::vector<std::uint8_t> Utf8ToUtf16Le(const std::string& utf8);
std::string Utf16LeToUtf8(const std::uint8_t* bytes, std::size_t byteCount);

// How much access an open asks for, from most to least.
enum class TRegAccess : std::uint8_t { Read, QueryAndEnumerate, QueryValue };

enum class TRegOpenResult : std::uint8_t { Opened, AccessDenied, NotFound };

// What a registry must offer the accessor: open an existing key, read a value, close.
class TRegistryBackend {
 public:
  using KeyHandle = std::uintptr_t;

  virtual ~TRegistryBackend() = default;
  virtual TRegOpenResult OpenKey(TRootKey root, const std::string& path, TRegAccess access,
                                 KeyHandle& key) = 0;
  virtual std::optional<TRegValue> QueryValue(KeyHandle key, const std::string& name) = 0;
  virtual void CloseKey(KeyHandle key) = 0;
};

// An in-memory hive. Keys exist once a value is set in them or they are added explicitly.
class TMemoryRegistry : public TRegistryBackend {
 public:
  void AddKey(TRootKey root, const std::string& path, TRegAccess granted = TRegAccess::Read);
  void SetValue(TRootKey root, const std::string& path, const std::string& name, TRegValue value);

  TRegOpenResult OpenKey(TRootKey root, const std::string& path, TRegAccess access,
                         KeyHandle& key) override;
  std::optional<TRegValue> QueryValue(KeyHandle key, const std::string& name) override;
  void CloseKey(KeyHandle key) override;

  // Keys opened and not yet closed: zero after every well-behaved reader.
  int OpenKeyCount() const { return static_cast<int>(open_.size()); }
  // Every access level asked for, in order; tests check the fall-back sequence.
  const std::vector<TRegAccess>& AccessRequests() const { return accessRequests_; }

 private:
  struct Key {
    TRegAccess granted = TRegAccess::Read;
    std::map<std::string, TRegValue> values;  // by case-folded name
  };
  std::map<std::string, Key> keys_;  // by root and case-folded path
  std::map<KeyHandle, const Key*> open_;
  KeyHandle nextHandle_ = 1;
  std::vector<TRegAccess> accessRequests_;
};

// The machine's registry (a real one on Windows, a hive built from the machine on Linux).
TRegistryBackend& SystemRegistry();

// The registry that new accessors use: the machine's, unless a test has put another in place.
TRegistryBackend& CurrentRegistry();

// Puts a registry in place of the machine's for the lifetime of this object (tests only).
class TScopedRegistry {
 public:
  explicit TScopedRegistry(TRegistryBackend& backend);
  ~TScopedRegistry();
  TScopedRegistry(const TScopedRegistry&) = delete;
  TScopedRegistry& operator=(const TScopedRegistry&) = delete;

 private:
  TRegistryBackend* previous_;
};

// The registry accessor. Only reads: there is no call that creates or writes anything.
class TRegistry : public TObject {
 public:
  TRegistry();
  explicit TRegistry(TRegistryBackend& backend);
  ~TRegistry() override;
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  TRootKey RootKey = HKEY_CURRENT_USER;

  // Opens an existing key for reading, settling for less than full read access down to
  // query-value access. True when the key is open; then it is the current key.
  bool OpenKeyReadOnly(const std::string& key);
  // The text of a REG_SZ or REG_EXPAND_SZ value up to its first null; empty when absent.
  std::string ReadString(const std::string& name);
  // A REG_DWORD value as a signed 32-bit integer.
  std::int32_t ReadInteger(const std::string& name);
  void CloseKey();

 private:
  TRegistryBackend& backend_;
  std::optional<TRegistryBackend::KeyHandle> currentKey_;
};

}  // namespace plat

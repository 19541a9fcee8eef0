/*
 * Keeps each slot's text in a file of its own, sealed with AES-256-GCM under one key that all
 * slots share. `Write` makes the key when needed, seals the text and replaces the file; `Read`
 * splits the file and opens it with the same key. A slot that was never written reads as "", while
 * a damaged one throws.
 */
#include "engine/native/simulated/vault.h"

#include <openssl/evp.h>

#include <memory>

#include "base/digest.h"
#include "base/errors.h"
#include "base/files.h"

namespace torvane {
namespace {

// A file is the nonce, the tag and the cipher text.
constexpr size_t KeyBytes = 32, NonceBytes = 12, TagBytes = 16;
constexpr std::string_view KeyName = "store.key";

enum class Direction { Open, Seal };

// Sealing fills `tag` and opening checks it. It covers the slot's name, so one slot's file is no good in another.
Bytes Transform(Direction direction, ByteView key, ByteView nonce, std::span<uint8_t> tag, std::string_view slot,
                ByteView input) {
    const bool seal = direction == Direction::Seal;
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> owner(EVP_CIPHER_CTX_new(),
                                                                                EVP_CIPHER_CTX_free);
    EVP_CIPHER_CTX* cipher = owner.get();
    Bytes output(input.size());
    int length = 0;
    const auto feed = [&](uint8_t* to, ByteView from) {
        // Empty input is skipped and counts as success, so an empty value can be stored.
        return from.empty() || EVP_CipherUpdate(cipher, to, &length, from.data(), static_cast<int>(from.size())) == 1;
    };
    const auto tagControl = [&](int command) {
        return EVP_CIPHER_CTX_ctrl(cipher, command, TagBytes, tag.data()) == 1;
    };

    // The order matters. The slot's name goes in first, with no output, as data that is
    // authenticated but not encrypted. Opening must set the expected tag before the final step,
    // which checks it; sealing can read the tag only after that step.
    const bool sound =
        cipher && EVP_CipherInit_ex(cipher, EVP_aes_256_gcm(), nullptr, key.data(), nonce.data(), seal) == 1 &&
        feed(nullptr, AsBytes(slot)) && feed(output.data(), input) && (seal || tagControl(EVP_CTRL_GCM_SET_TAG)) &&
        EVP_CipherFinal_ex(cipher, output.data(), &length) == 1 && (!seal || tagControl(EVP_CTRL_GCM_GET_TAG));
    // Opening fills `output` before the tag is checked, so throwing here keeps unverified text
    // from the caller.
    if (!sound) throw CryptographicException("The simulated secure store is damaged.");
    return output;
}

}  // namespace

std::string Vault::Read(std::string_view slot) const {
    if (!Files::Exists(PathOf(slot))) return "";
    Bytes file = Files::Read(PathOf(slot));
    // The least is 12 + 16 = 28 bytes, which is a sealed empty value.
    if (file.size() < NonceBytes + TagBytes) throw CryptographicException("The simulated secure store is cut short.");
    const std::span parts(file);
    return std::string(
        AsText(Transform(Direction::Open, ReadKey(), parts.first(NonceBytes), parts.subspan(NonceBytes, TagBytes), slot,
                         parts.subspan(NonceBytes + TagBytes))));
}

void Vault::Write(std::string_view slot, std::string_view value) const {
    Files::CreateFolder(folder);
    // A damaged key opens nothing it sealed, so it is no better than none: a new one lets the slot be written again.
    if (const auto key = Files::Combine(folder, KeyName); !Files::Exists(key) || Files::Length(key) != KeyBytes)
        Files::Replace(key, RandomBytes(KeyBytes));
    // GCM needs a new nonce for each sealing under the same key.
    Bytes file = RandomBytes(NonceBytes);
    file.resize(NonceBytes + TagBytes);
    // The file is already 28 bytes long, so `Transform` writes the tag straight into bytes 12 to
    // 27. The cipher text is appended only afterwards, since growing the vector may move it and
    // leave `parts` dangling.
    const std::span parts(file);
    const Bytes sealed =
        Transform(Direction::Seal, ReadKey(), parts.first(NonceBytes), parts.last(TagBytes), slot, AsBytes(value));
    file.insert(file.end(), sealed.begin(), sealed.end());
    Files::Replace(PathOf(slot), file);
}

std::string Vault::PathOf(std::string_view slot) const {
    // Hex lets a slot's name hold characters that a file name can't: "AB" becomes "4142.sealed".
    return Files::Combine(folder, ToHex(AsBytes(slot)) + ".sealed");
}

Bytes Vault::ReadKey() const {
    Bytes key = Files::Read(Files::Combine(folder, KeyName));
    // The cipher takes a bare pointer and reads 32 bytes from it, so a shorter key must not get
    // that far.
    if (key.size() != KeyBytes) throw CryptographicException("The simulated secure store's key is damaged.");
    return key;
}

}  // namespace torvane

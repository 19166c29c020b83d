/*
 * Lays out the storage of one shader instance. The parameter block is padded to whole 8-byte words
 * and is followed by an equal block of connection words, all zeroed. Parameters are set by name
 * from their text form. Connecting a parameter marks its word in the second block and records the
 * built-in shader under the field's offset, which connectionAt finds again from an address inside
 * the first block.
 */
#include "hosting/shader_instance.h"

#include <cstring>

#include "base/file_error.h"
#include "base/names.h"
#include "hosting/parameter_values.h"

// blockSize_ rounds up to 8 bytes: 88 stays 88, 90 becomes 96. storage_ then holds twice that in
// words plus one, 23 words for 88, so that no field is connected at the start. It relies on
// blockSize_ being declared before storage_.
ShaderInstance::ShaderInstance(const Declaration& declaration)
    : declaration_(declaration),
      blockSize_((declaration.parameterSize + 7) / 8 * 8),
      storage_(2 * blockSize_ / 8 + 1, 0) {}

// Used by set and connect; the RequestError lists every parameter name the declaration has.
const DeclaredField& ShaderInstance::field(std::string_view name) const {
    if (const DeclaredField* f = declaration_.parameter(name)) return *f;
    throw RequestError(
        "shader '" + declaration_.shader + "' has no parameter '" + std::string(name) +
        "' (its parameters: " +
        joinedNames(declaration_.parameters, [](const DeclaredField& f) { return f.name; }) + ")");
}

const DeclaredField& ShaderInstance::require(std::string_view name, FieldType type) const {
    const DeclaredField* f = declaration_.parameter(name);
    // A missing name and a type mismatch give the same FileError, against the declaration file.
    if (f == nullptr || f->type != type) {
        throw FileError(FileError::File::kDeclaration, declaration_.path,
                        std::string("it does not match this renderer: it has no ") + nameOf(type) +
                            " parameter '" + std::string(name) + "'");
    }
    return *f;
}

void ShaderInstance::set(std::string_view name, std::string_view value) {
    const DeclaredField& f = field(name);
    // The field's offset places the value in the parameter block; writeParameterValue decides its
    // encoding.
    writeParameterValue(f, value, reinterpret_cast<char*>(storage_.data()) + f.offset);
}

void ShaderInstance::connect(std::string_view name, const BuiltinShader& shader) {
    const DeclaredField& f = field(name);
    // Keyed by offset, so connecting the same field again replaces its earlier connection.
    connections_[f.offset] = Connection{&f, shader};
    // The connection word sits at the field's offset in the block behind the parameters; a
    // non-zero word marks the field as connected.
    const uint32_t word = 1;
    std::memcpy(reinterpret_cast<char*>(storage_.data()) + blockSize_ + f.offset, &word,
                sizeof word);
    // Every connect writes the same value; until the first one, the call keeps its initial value.
    call_.connectionOffset = int32_t(blockSize_);
}

const ShaderInstance::Connection* ShaderInstance::connectionAt(const void* address) const {
    const auto* base = reinterpret_cast<const char*>(storage_.data());
    const auto* at = static_cast<const char*>(address);
    // Only addresses inside the declared parameters can match; the padding up to blockSize_ never
    // does.
    if (at < base || at >= base + declaration_.parameterSize) return nullptr;
    // Exact start offsets only: an address in the middle of a field finds nothing.
    const auto found = connections_.find(std::size_t(at - base));
    return found == connections_.end() ? nullptr : &found->second;
}

// The maker's addresses: the web site and its pages, the update host and the maintainers' mail.
#pragma once

namespace ovqt {
namespace links {

// The organisation domain of the application's identity.
inline constexpr const char* domain = "ovinta.example";
inline constexpr const char* site = "https://ovinta.example";
inline constexpr const char* documentation = "https://ovinta.example/documentation";
inline constexpr const char* forum = "https://ovinta.example/forum";
inline constexpr const char* acknowledgments = "https://ovinta.example/acknowledgments";
inline constexpr const char* mail = "maintainers@ovinta.example";
// Where the update check asks for the latest versions; tests point it at a loopback server.
inline constexpr const char* updateHost = "https://ovinta.example";

}  // namespace links
}  // namespace ovqt

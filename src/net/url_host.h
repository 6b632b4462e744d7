// Host parsing of the URL parser: domains (through IDNA, UTS 46), IPv4 in all its historic forms,
// IPv6, and the opaque hosts of non-special schemes. Each parser answers the host's serialisation
// ("example.cl", "192.168.0.1", "[::1]") or nothing when the text is not a valid host.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvra {

// The host parser: `input` is the raw host text of an address (percent-escapes not yet decoded).
// `opaque` is true for non-special schemes, whose hosts are kept as written (percent-encoded).
std::optional<std::string> parse_url_host(std::string_view input, bool opaque);

// Domain to ASCII: UTS 46 mapping and Punycode, without the strict DNS length and hyphen rules.
std::optional<std::string> domain_to_ascii(std::string_view domain);

// "1.2.3.4", "0x7f.1", "3232235777"... The text must be one the host parser sends to IPv4
// (see ends_in_a_number).
std::optional<std::uint32_t> parse_ipv4(std::string_view input);
std::string serialize_ipv4(std::uint32_t address);
// Whether the last label of `domain` is a number, which makes the whole host an IPv4 address.
bool ends_in_a_number(std::string_view domain);

// The text between "[" and "]".
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input);
// Lower-case hex with the first longest run of two or more zero pieces written as "::".
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address);

}  // namespace zelvra

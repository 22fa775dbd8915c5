#pragma once
// The checksums of the archive headers: CRC-32 (ARJ, ZIP), CRC-16 (LZH)
// and the CRC-16 of XMODEM (MacBinary, LBR).
#include <cstdint>
#include <span>

namespace vorka {

// The CRC-32 of bytes (the polynomial 0xEDB88320, reflected, as ARJ and
// ZIP compute it).
std::uint32_t crc32Of(std::span<const std::uint8_t> bytes);

// The CRC-32 of the bytes before them, crc (0 for none), carried on
// through bytes: the CRC-32 of a whole taken a stretch at a time.
std::uint32_t crc32After(std::uint32_t crc, std::span<const std::uint8_t> bytes);

// The CRC-16 of bytes (the polynomial 0xA001, reflected, initial value 0,
// as LZH computes it), or going on from crc, the CRC-16 of the bytes
// before them.
std::uint16_t crc16Of(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0);

// The CRC-16 of bytes as XMODEM computes it (the polynomial 0x1021, not
// reflected, initial value 0), as MacBinary and LBR use it, or going on
// from crc, the CRC of the bytes before them.
std::uint16_t crc16XmodemOf(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0);

}  // namespace vorka

/*
 * Checks texts for the service side: a text is hashed with SHA-256 and its digest compared with
 * the stored one, and the service entry accepts a text that matches it or equals user_password.
 */
#include "access/master_password.h"

#include <QByteArray>
#include <QCryptographicHash>

char user_password[USER_PASSWORD_SIZE] = "";

namespace {

// SHA-256 of the master password.
constexpr char MASTER_DIGEST_HEX[] = "67fbc6d8d3c594433a7606f700b8d04e531774ac3eb0000090439f9fac6fe6fc";

} // namespace

bool is_master_password(std::string_view text) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray(text.data(), static_cast<qsizetype>(text.size())), QCryptographicHash::Sha256);
    return digest == QByteArray::fromHex(MASTER_DIGEST_HEX);
}

bool service_entry_accepted(std::string_view text) {
    // An empty text is refused before any comparison, so an empty user_password can never match.
    if (text.empty()) return false;
    return is_master_password(text) || text == std::string_view(user_password);
}

#include "store/Migrations.h"

#include <string>
#include <vector>

namespace orvessa::store {

namespace {

// Conventions: ids are INTEGER keys (answered as text), except city ids, which are short codes.
// Money is kept in fen (whole cents) so sums never drift. Points in time are INTEGER seconds of
// the server's local civil time counted from 1970-01-01 00:00 (the service works in one time
// zone and every date the app sends or reads is local).
const std::vector<std::string> migrations = {
    // Version 1: the whole booking model.
    R"SQL(
CREATE TABLE city (
    id        TEXT PRIMARY KEY CHECK (length(id) BETWEEN 1 AND 16),
    name      TEXT NOT NULL UNIQUE,
    longitude REAL NOT NULL,
    latitude  REAL NOT NULL,
    sequence  INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE district (
    id        INTEGER PRIMARY KEY,
    city_id   TEXT NOT NULL REFERENCES city(id) ON DELETE CASCADE,
    name      TEXT NOT NULL,
    longitude REAL NOT NULL,
    latitude  REAL NOT NULL,
    UNIQUE (city_id, name)
);

CREATE TABLE customer (
    id            INTEGER PRIMARY KEY,
    phone         TEXT NOT NULL UNIQUE CHECK (length(phone) = 11),
    password_hash TEXT,
    name          TEXT,
    sex           TEXT NOT NULL DEFAULT '',
    city_id       TEXT REFERENCES city(id),
    balance_fen   INTEGER NOT NULL DEFAULT 0 CHECK (balance_fen >= 0),
    photo         TEXT,
    invited_code  TEXT NOT NULL DEFAULT '',
    created_at    INTEGER NOT NULL
);

CREATE TABLE technician (
    id            INTEGER PRIMARY KEY,
    phone         TEXT NOT NULL UNIQUE CHECK (length(phone) = 11),
    password_hash TEXT,
    name          TEXT NOT NULL,
    sex           TEXT NOT NULL DEFAULT '2',
    photo         TEXT NOT NULL DEFAULT '',
    star_level    INTEGER CHECK (star_level BETWEEN 0 AND 5),
    order_count   INTEGER NOT NULL DEFAULT 0,
    introduce     TEXT,
    server_range  TEXT NOT NULL DEFAULT '',
    work_time     TEXT NOT NULL DEFAULT '',
    city_id       TEXT NOT NULL REFERENCES city(id),
    longitude     REAL NOT NULL DEFAULT 0,
    latitude      REAL NOT NULL DEFAULT 0,
    position_at   INTEGER,
    active        INTEGER NOT NULL DEFAULT 1,
    created_at    INTEGER NOT NULL
);
CREATE INDEX technician_city ON technician(city_id, active);

-- A login lasts while its row does; only a hash of the cookie's token is kept.
CREATE TABLE session (
    token_hash  BLOB PRIMARY KEY,
    user_kind   TEXT NOT NULL CHECK (user_kind IN ('customer', 'technician')),
    user_id     INTEGER NOT NULL,
    created_at  INTEGER NOT NULL,
    expires_at  INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX session_expiry ON session(expires_at);
CREATE INDEX session_user ON session(user_kind, user_id);

CREATE TABLE kind (
    id       INTEGER PRIMARY KEY,
    name     TEXT NOT NULL,
    picture  TEXT NOT NULL DEFAULT '',
    sequence INTEGER NOT NULL DEFAULT 0
);

-- Which kinds a city offers.
CREATE TABLE city_kind (
    city_id TEXT NOT NULL REFERENCES city(id) ON DELETE CASCADE,
    kind_id INTEGER NOT NULL REFERENCES kind(id) ON DELETE CASCADE,
    PRIMARY KEY (city_id, kind_id)
) WITHOUT ROWID;

CREATE TABLE projectkk (
    id               INTEGER PRIMARY KEY,
    kind_id          INTEGER NOT NULL REFERENCES kind(id),
    name             TEXT NOT NULL,
    weipic           TEXT NOT NULL DEFAULT '',
    picture          TEXT NOT NULL DEFAULT '',
    description_text TEXT NOT NULL DEFAULT '',
    sequence         INTEGER NOT NULL DEFAULT 0,
    active           INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX projectkk_kind ON projectkk(kind_id, sequence);

-- A duration option of a project with its own price.
CREATE TABLE project (
    id           INTEGER PRIMARY KEY,
    projectkk_id INTEGER NOT NULL REFERENCES projectkk(id),
    minutes      INTEGER NOT NULL CHECK (minutes > 0),
    price_fen    INTEGER NOT NULL CHECK (price_fen >= 0),
    active       INTEGER NOT NULL DEFAULT 1,
    UNIQUE (projectkk_id, minutes)
);

CREATE TABLE technician_project (
    technician_id INTEGER NOT NULL REFERENCES technician(id) ON DELETE CASCADE,
    projectkk_id  INTEGER NOT NULL REFERENCES projectkk(id) ON DELETE CASCADE,
    PRIMARY KEY (technician_id, projectkk_id)
) WITHOUT ROWID;
CREATE INDEX technician_project_by_project ON technician_project(projectkk_id);

CREATE TABLE address (
    id          INTEGER PRIMARY KEY,
    customer_id INTEGER NOT NULL REFERENCES customer(id) ON DELETE CASCADE,
    name        TEXT NOT NULL,
    phone       TEXT NOT NULL,
    addr        TEXT NOT NULL,
    created_at  INTEGER NOT NULL
);
CREATE INDEX address_customer ON address(customer_id);

-- A kind of coupon. type 0: value_fen off; any other type: a rate (rate_permille / 1000).
CREATE TABLE coupons (
    id            INTEGER PRIMARY KEY,
    code          TEXT UNIQUE,
    name          TEXT NOT NULL DEFAULT '',
    type          INTEGER NOT NULL CHECK (type IN (0, 1)),
    value_fen     INTEGER CHECK (value_fen > 0),
    rate_permille INTEGER CHECK (rate_permille > 0 AND rate_permille < 1000),
    lmt_fen       INTEGER CHECK (lmt_fen >= 0),
    end_time      INTEGER NOT NULL,
    valid_days    INTEGER,
    active        INTEGER NOT NULL DEFAULT 1,
    CHECK ((type = 0 AND value_fen IS NOT NULL) OR (type = 1 AND rate_permille IS NOT NULL))
);

-- A customer's copy of a coupon kind; end_time NULL means the kind's end_time holds.
CREATE TABLE customer_coupon (
    id           INTEGER PRIMARY KEY,
    customer_id  INTEGER NOT NULL REFERENCES customer(id) ON DELETE CASCADE,
    coupons_id   INTEGER NOT NULL REFERENCES coupons(id),
    end_time     INTEGER,
    used         INTEGER NOT NULL DEFAULT 0 CHECK (used IN (0, 1)),
    used_order_id INTEGER REFERENCES orderform(id),
    created_at   INTEGER NOT NULL,
    UNIQUE (customer_id, coupons_id)
);
CREATE INDEX customer_coupon_customer ON customer_coupon(customer_id, used);

-- state: -3 unpaid, -1 paid and not started, 0 under way, 2 finished with an unpaid additional
-- amount, 1 finished, -2 cancelled. technician_id and start_at are NULL for an on-call order
-- until the service assigns someone.
CREATE TABLE orderform (
    id                 INTEGER PRIMARY KEY,
    order_num          TEXT NOT NULL UNIQUE,
    customer_id        INTEGER NOT NULL REFERENCES customer(id),
    technician_id      INTEGER REFERENCES technician(id),
    project_id         INTEGER NOT NULL REFERENCES project(id),
    address_id         INTEGER REFERENCES address(id) ON DELETE SET NULL,
    city_id            TEXT REFERENCES city(id),
    contact_name       TEXT NOT NULL DEFAULT '',
    contact_phone      TEXT NOT NULL DEFAULT '',
    addr               TEXT NOT NULL DEFAULT '',
    remark             TEXT,
    start_at           INTEGER,
    minutes            INTEGER NOT NULL CHECK (minutes > 0),
    base_fen           INTEGER NOT NULL CHECK (base_fen >= 0),
    surcharge_fen      INTEGER NOT NULL DEFAULT 0 CHECK (surcharge_fen >= 0),
    discount_fen       INTEGER NOT NULL DEFAULT 0 CHECK (discount_fen >= 0),
    mony_fen           INTEGER NOT NULL CHECK (mony_fen >= 0),
    add_money_fen      INTEGER CHECK (add_money_fen >= 0),
    customer_coupon_id INTEGER REFERENCES customer_coupon(id),
    on_call            INTEGER NOT NULL DEFAULT 0 CHECK (on_call IN (0, 1)),
    is_weixin          INTEGER NOT NULL DEFAULT 0,
    state              INTEGER NOT NULL DEFAULT -3 CHECK (state IN (-3, -2, -1, 0, 1, 2)),
    paid_by            TEXT CHECK (paid_by IN ('balance', 'online')),
    created_at         INTEGER NOT NULL,
    paid_at            INTEGER,
    started_at         INTEGER,
    finished_at        INTEGER,
    add_paid_at        INTEGER,
    cancelled_at       INTEGER
);
CREATE INDEX orderform_technician ON orderform(technician_id, state, start_at);
CREATE INDEX orderform_customer ON orderform(customer_id, state, start_at);
CREATE INDEX orderform_finished ON orderform(technician_id, finished_at);

-- Every movement of money, once: the UNIQUE reference makes a repeated payment, refund or
-- recharge a no-op instead of a second charge.
CREATE TABLE payment (
    id          INTEGER PRIMARY KEY,
    reference   TEXT NOT NULL UNIQUE,
    customer_id INTEGER NOT NULL REFERENCES customer(id),
    orderform_id INTEGER REFERENCES orderform(id),
    kind        TEXT NOT NULL CHECK (kind IN ('order', 'addMoney', 'refund', 'recharge')),
    method      TEXT NOT NULL CHECK (method IN ('balance', 'online')),
    amount_fen  INTEGER NOT NULL CHECK (amount_fen >= 0),
    state       TEXT NOT NULL DEFAULT 'done' CHECK (state IN ('pending', 'done', 'cancelled')),
    created_at  INTEGER NOT NULL,
    done_at     INTEGER
);
CREATE INDEX payment_order ON payment(orderform_id);
CREATE INDEX payment_customer ON payment(customer_id);

CREATE TABLE comment (
    id            INTEGER PRIMARY KEY,
    orderform_id  INTEGER NOT NULL UNIQUE REFERENCES orderform(id),
    customer_id   INTEGER NOT NULL REFERENCES customer(id),
    technician_id INTEGER NOT NULL REFERENCES technician(id),
    comment       TEXT NOT NULL DEFAULT '',
    credit        INTEGER NOT NULL CHECK (credit BETWEEN 1 AND 5),
    major         INTEGER NOT NULL CHECK (major BETWEEN 1 AND 5),
    time_keeping  INTEGER NOT NULL CHECK (time_keeping BETWEEN 1 AND 5),
    created_at    INTEGER NOT NULL
);
CREATE INDEX comment_technician ON comment(technician_id, created_at);

CREATE TABLE notice (
    id               INTEGER PRIMARY KEY,
    title            TEXT NOT NULL,
    description_text TEXT NOT NULL DEFAULT '',
    picture          TEXT NOT NULL DEFAULT '',
    sequence         INTEGER NOT NULL DEFAULT 0,
    created_at       INTEGER NOT NULL
);

-- type 0: opening pictures (is_static 0 guide page, 1 splash); type 1: home banners.
CREATE TABLE picture (
    id        INTEGER PRIMARY KEY,
    type      INTEGER NOT NULL CHECK (type IN (0, 1)),
    url       TEXT NOT NULL DEFAULT '',
    is_static INTEGER NOT NULL DEFAULT 0,
    picurl    TEXT NOT NULL DEFAULT '',
    sequence  INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX picture_type ON picture(type, sequence);

CREATE TABLE collection_project (
    customer_id  INTEGER NOT NULL REFERENCES customer(id) ON DELETE CASCADE,
    projectkk_id INTEGER NOT NULL REFERENCES projectkk(id) ON DELETE CASCADE,
    created_at   INTEGER NOT NULL,
    PRIMARY KEY (customer_id, projectkk_id)
) WITHOUT ROWID;

CREATE TABLE collection_technician (
    customer_id   INTEGER NOT NULL REFERENCES customer(id) ON DELETE CASCADE,
    technician_id INTEGER NOT NULL REFERENCES technician(id) ON DELETE CASCADE,
    created_at    INTEGER NOT NULL,
    PRIMARY KEY (customer_id, technician_id)
) WITHOUT ROWID;

CREATE TABLE feedback (
    id          INTEGER PRIMARY KEY,
    customer_id INTEGER NOT NULL REFERENCES customer(id) ON DELETE CASCADE,
    text        TEXT NOT NULL,
    created_at  INTEGER NOT NULL
);

-- Texts relayed for sending. template names which of the app's texts it is.
CREATE TABLE sms_outbox (
    id          INTEGER PRIMARY KEY,
    phone       TEXT NOT NULL,
    msg         TEXT NOT NULL,
    template    TEXT NOT NULL,
    sender_kind TEXT,
    sender_id   INTEGER,
    state       TEXT NOT NULL DEFAULT 'queued' CHECK (state IN ('queued', 'sent', 'failed')),
    created_at  INTEGER NOT NULL,
    sent_at     INTEGER
);
CREATE INDEX sms_outbox_phone ON sms_outbox(phone, created_at);

-- The last code relayed to a number, kept hashed; void when used, expired or out of tries.
CREATE TABLE sms_code (
    phone      TEXT PRIMARY KEY,
    code_hash  TEXT NOT NULL,
    purpose    TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL,
    tries_left INTEGER NOT NULL DEFAULT 3,
    used       INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;
)SQL",
    // Version 2: limits that hold across several server instances, so they live here.
    R"SQL(
-- The client address a text was asked from, for the per-address limit on code texts.
ALTER TABLE sms_outbox ADD COLUMN client_addr TEXT NOT NULL DEFAULT '';
CREATE INDEX sms_outbox_template ON sms_outbox(template, created_at);
CREATE INDEX sms_outbox_client ON sms_outbox(client_addr, template, created_at);

-- An order's text goes once to each receiver.
CREATE TABLE sms_order_text (
    orderform_id INTEGER NOT NULL REFERENCES orderform(id),
    template     TEXT NOT NULL,
    phone        TEXT NOT NULL,
    outbox_id    INTEGER NOT NULL,
    PRIMARY KEY (orderform_id, template, phone)
) WITHOUT ROWID;

-- Failed tries per subject (a number, a client address, a customer) in the current window.
CREATE TABLE throttle (
    scope        TEXT NOT NULL,
    subject      TEXT NOT NULL,
    window_start INTEGER NOT NULL,
    failures     INTEGER NOT NULL,
    locked_until INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (scope, subject)
) WITHOUT ROWID;
CREATE INDEX throttle_age ON throttle(window_start);

-- A page of the payment service is good until expires_at; an order (and a customer's
-- recharge) has at most one open at a time.
ALTER TABLE payment ADD COLUMN expires_at INTEGER;
-- Pages opened before had no end; they are closed.
UPDATE payment SET state = 'cancelled', done_at = created_at WHERE state = 'pending';
CREATE UNIQUE INDEX payment_open_order ON payment(orderform_id) WHERE state = 'pending' AND orderform_id IS NOT NULL;
CREATE UNIQUE INDEX payment_open_recharge ON payment(customer_id) WHERE state = 'pending' AND kind = 'recharge';
CREATE INDEX payment_pending ON payment(state, expires_at);
)SQL",
};

} // namespace

int schemaVersion() { return static_cast<int>(migrations.size()); }

int migrate(Connection& c) {
    int found = 0;
    {
        auto st = c.prepare("PRAGMA user_version");
        if (st.step()) found = static_cast<int>(st.integer(0));
    }
    if (found > schemaVersion())
        throw DatabaseError("database schema version " + std::to_string(found) + " is newer than this server (" +
                                std::to_string(schemaVersion()) + ")",
                            SQLITE_ERROR);
    for (int v = found; v < schemaVersion(); ++v) {
        c.exec("BEGIN IMMEDIATE");
        try {
            c.exec(migrations[static_cast<std::size_t>(v)]);
            c.exec("PRAGMA user_version = " + std::to_string(v + 1));
            c.exec("COMMIT");
        } catch (...) {
            c.exec("ROLLBACK");
            throw;
        }
    }
    return found;
}

} // namespace orvessa::store

/*
 * Brings a database's schema up to the last version this program knows, through an ordered list of
 * numbered steps that each carry one SQL script per back end. migrate picks the path by the
 * connection's back end: an SQLite file keeps its version in its header, and PostgreSQL keeps it
 * in a small table read under a lock. Both paths refuse a database newer than the list, run the
 * scripts after the recorded version in order, and return the version found beforehand, so 0 tells
 * the caller the database was new. Call it on a connection with no open transaction, before
 * anything uses the tables.
 */
#include "store/Migrations.h"

#include <string>
#include <vector>

namespace orvessa::store {

namespace {

// Conventions: ids are INTEGER keys (answered as text), except city ids, which are short codes.
// Money is kept in fen (whole cents) so sums never drift. Points in time are INTEGER seconds of
// the server's local civil time counted from 1970-01-01 00:00 (the service works in one time
// zone and every date the app sends or reads is local).
// One version of the schema in each back end's words. The two texts make the same tables,
// keys, checks and indexes; PostgreSQL spells the types its way (BIGINT keys drawn from an
// identity, DOUBLE PRECISION, BYTEA) and adds the one foreign key SQLite may name before its
// table exists once that table does.
struct Migration {
    // The script runs inside a transaction that migrateSqlite has already opened, so it must not
    // begin or commit one itself; the BEGIN and END in the triggers only bracket their bodies.
    // Those bodies contain semicolons, so the text has to reach SQLite whole, not cut at each one.
    // In version 5 the two update triggers may fire in either order: the old earning is already
    // part of the total, so taking it off first cannot break the income_fen >= 0 check.
    const char* sqlite;
    // This script shares one transaction with every other pending version, so it can use tables
    // that an earlier script has just made, and statements PostgreSQL bars from a transaction
    // block, such as CREATE INDEX CONCURRENTLY, cannot go here. The functions' $$ bodies hold
    // semicolons of their own. Version 7 compares half-open ranges: a 60-minute order starting at
    // 36000 covers [36000, 39600), so the same technician may have another starting at 39600,
    // while one starting at 39599 is refused.
    const char* postgres;
};

// The position is the version: entry i takes a database from version i to i + 1. Add new entries
// at the end only, since inserting, removing or reordering would change what the numbers stored in
// existing databases mean. Editing an entry does not reach databases already past it. Both texts
// must be given even when one back end has nothing to do, as with SELECT 1 in version 7, because a
// null pointer cannot become the std::string that exec takes. Triggers compare with IS NOT or IS
// DISTINCT FROM so that a technician changing from NULL to a number counts as a change.
const std::vector<Migration> migrations = {
    // Version 1: the whole booking model.
    {R"SQL(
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
     R"SQL(
CREATE TABLE city (
    id        TEXT PRIMARY KEY CHECK (length(id) BETWEEN 1 AND 16),
    name      TEXT NOT NULL UNIQUE,
    longitude DOUBLE PRECISION NOT NULL,
    latitude  DOUBLE PRECISION NOT NULL,
    sequence  BIGINT NOT NULL DEFAULT 0
);

CREATE TABLE district (
    id        BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    city_id   TEXT NOT NULL REFERENCES city(id) ON DELETE CASCADE,
    name      TEXT NOT NULL,
    longitude DOUBLE PRECISION NOT NULL,
    latitude  DOUBLE PRECISION NOT NULL,
    UNIQUE (city_id, name)
);

CREATE TABLE customer (
    id            BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    phone         TEXT NOT NULL UNIQUE CHECK (length(phone) = 11),
    password_hash TEXT,
    name          TEXT,
    sex           TEXT NOT NULL DEFAULT '',
    city_id       TEXT REFERENCES city(id),
    balance_fen   BIGINT NOT NULL DEFAULT 0 CHECK (balance_fen >= 0),
    photo         TEXT,
    invited_code  TEXT NOT NULL DEFAULT '',
    created_at    BIGINT NOT NULL
);

CREATE TABLE technician (
    id            BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    phone         TEXT NOT NULL UNIQUE CHECK (length(phone) = 11),
    password_hash TEXT,
    name          TEXT NOT NULL,
    sex           TEXT NOT NULL DEFAULT '2',
    photo         TEXT NOT NULL DEFAULT '',
    star_level    BIGINT CHECK (star_level BETWEEN 0 AND 5),
    order_count   BIGINT NOT NULL DEFAULT 0,
    introduce     TEXT,
    server_range  TEXT NOT NULL DEFAULT '',
    work_time     TEXT NOT NULL DEFAULT '',
    city_id       TEXT NOT NULL REFERENCES city(id),
    longitude     DOUBLE PRECISION NOT NULL DEFAULT 0,
    latitude      DOUBLE PRECISION NOT NULL DEFAULT 0,
    position_at   BIGINT,
    active        BIGINT NOT NULL DEFAULT 1,
    created_at    BIGINT NOT NULL
);
CREATE INDEX technician_city ON technician(city_id, active);

-- A login lasts while its row does; only a hash of the cookie's token is kept.
CREATE TABLE session (
    token_hash  BYTEA PRIMARY KEY,
    user_kind   TEXT NOT NULL CHECK (user_kind IN ('customer', 'technician')),
    user_id     BIGINT NOT NULL,
    created_at  BIGINT NOT NULL,
    expires_at  BIGINT NOT NULL
);
CREATE INDEX session_expiry ON session(expires_at);
-- session_user is a reserved word here.
CREATE INDEX session_by_user ON session(user_kind, user_id);

CREATE TABLE kind (
    id       BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    name     TEXT NOT NULL,
    picture  TEXT NOT NULL DEFAULT '',
    sequence BIGINT NOT NULL DEFAULT 0
);

-- Which kinds a city offers.
CREATE TABLE city_kind (
    city_id TEXT NOT NULL REFERENCES city(id) ON DELETE CASCADE,
    kind_id BIGINT NOT NULL REFERENCES kind(id) ON DELETE CASCADE,
    PRIMARY KEY (city_id, kind_id)
);

CREATE TABLE projectkk (
    id               BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    kind_id          BIGINT NOT NULL REFERENCES kind(id),
    name             TEXT NOT NULL,
    weipic           TEXT NOT NULL DEFAULT '',
    picture          TEXT NOT NULL DEFAULT '',
    description_text TEXT NOT NULL DEFAULT '',
    sequence         BIGINT NOT NULL DEFAULT 0,
    active           BIGINT NOT NULL DEFAULT 1
);
CREATE INDEX projectkk_kind ON projectkk(kind_id, sequence);

-- A duration option of a project with its own price.
CREATE TABLE project (
    id           BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    projectkk_id BIGINT NOT NULL REFERENCES projectkk(id),
    minutes      BIGINT NOT NULL CHECK (minutes > 0),
    price_fen    BIGINT NOT NULL CHECK (price_fen >= 0),
    active       BIGINT NOT NULL DEFAULT 1,
    UNIQUE (projectkk_id, minutes)
);

CREATE TABLE technician_project (
    technician_id BIGINT NOT NULL REFERENCES technician(id) ON DELETE CASCADE,
    projectkk_id  BIGINT NOT NULL REFERENCES projectkk(id) ON DELETE CASCADE,
    PRIMARY KEY (technician_id, projectkk_id)
);
CREATE INDEX technician_project_by_project ON technician_project(projectkk_id);

CREATE TABLE address (
    id          BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    customer_id BIGINT NOT NULL REFERENCES customer(id) ON DELETE CASCADE,
    name        TEXT NOT NULL,
    phone       TEXT NOT NULL,
    addr        TEXT NOT NULL,
    created_at  BIGINT NOT NULL
);
CREATE INDEX address_customer ON address(customer_id);

-- A kind of coupon. type 0: value_fen off; any other type: a rate (rate_permille / 1000).
CREATE TABLE coupons (
    id            BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    code          TEXT UNIQUE,
    name          TEXT NOT NULL DEFAULT '',
    type          BIGINT NOT NULL CHECK (type IN (0, 1)),
    value_fen     BIGINT CHECK (value_fen > 0),
    rate_permille BIGINT CHECK (rate_permille > 0 AND rate_permille < 1000),
    lmt_fen       BIGINT CHECK (lmt_fen >= 0),
    end_time      BIGINT NOT NULL,
    valid_days    BIGINT,
    active        BIGINT NOT NULL DEFAULT 1,
    CHECK ((type = 0 AND value_fen IS NOT NULL) OR (type = 1 AND rate_permille IS NOT NULL))
);

-- A customer's copy of a coupon kind; end_time NULL means the kind's end_time holds.
CREATE TABLE customer_coupon (
    id           BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    customer_id  BIGINT NOT NULL REFERENCES customer(id) ON DELETE CASCADE,
    coupons_id   BIGINT NOT NULL REFERENCES coupons(id),
    end_time     BIGINT,
    used         BIGINT NOT NULL DEFAULT 0 CHECK (used IN (0, 1)),
    used_order_id BIGINT,
    created_at   BIGINT NOT NULL,
    UNIQUE (customer_id, coupons_id)
);
CREATE INDEX customer_coupon_customer ON customer_coupon(customer_id, used);

-- state: -3 unpaid, -1 paid and not started, 0 under way, 2 finished with an unpaid additional
-- amount, 1 finished, -2 cancelled. technician_id and start_at are NULL for an on-call order
-- until the service assigns someone.
CREATE TABLE orderform (
    id                 BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    order_num          TEXT NOT NULL UNIQUE,
    customer_id        BIGINT NOT NULL REFERENCES customer(id),
    technician_id      BIGINT REFERENCES technician(id),
    project_id         BIGINT NOT NULL REFERENCES project(id),
    address_id         BIGINT REFERENCES address(id) ON DELETE SET NULL,
    city_id            TEXT REFERENCES city(id),
    contact_name       TEXT NOT NULL DEFAULT '',
    contact_phone      TEXT NOT NULL DEFAULT '',
    addr               TEXT NOT NULL DEFAULT '',
    remark             TEXT,
    start_at           BIGINT,
    minutes            BIGINT NOT NULL CHECK (minutes > 0),
    base_fen           BIGINT NOT NULL CHECK (base_fen >= 0),
    surcharge_fen      BIGINT NOT NULL DEFAULT 0 CHECK (surcharge_fen >= 0),
    discount_fen       BIGINT NOT NULL DEFAULT 0 CHECK (discount_fen >= 0),
    mony_fen           BIGINT NOT NULL CHECK (mony_fen >= 0),
    add_money_fen      BIGINT CHECK (add_money_fen >= 0),
    customer_coupon_id BIGINT REFERENCES customer_coupon(id),
    on_call            BIGINT NOT NULL DEFAULT 0 CHECK (on_call IN (0, 1)),
    is_weixin          BIGINT NOT NULL DEFAULT 0,
    state              BIGINT NOT NULL DEFAULT -3 CHECK (state IN (-3, -2, -1, 0, 1, 2)),
    paid_by            TEXT CHECK (paid_by IN ('balance', 'online')),
    created_at         BIGINT NOT NULL,
    paid_at            BIGINT,
    started_at         BIGINT,
    finished_at        BIGINT,
    add_paid_at        BIGINT,
    cancelled_at       BIGINT
);
CREATE INDEX orderform_technician ON orderform(technician_id, state, start_at);
CREATE INDEX orderform_customer ON orderform(customer_id, state, start_at);
CREATE INDEX orderform_finished ON orderform(technician_id, finished_at);
ALTER TABLE customer_coupon ADD FOREIGN KEY (used_order_id) REFERENCES orderform(id);

-- Every movement of money, once: the UNIQUE reference makes a repeated payment, refund or
-- recharge a no-op instead of a second charge.
CREATE TABLE payment (
    id          BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    reference   TEXT NOT NULL UNIQUE,
    customer_id BIGINT NOT NULL REFERENCES customer(id),
    orderform_id BIGINT REFERENCES orderform(id),
    kind        TEXT NOT NULL CHECK (kind IN ('order', 'addMoney', 'refund', 'recharge')),
    method      TEXT NOT NULL CHECK (method IN ('balance', 'online')),
    amount_fen  BIGINT NOT NULL CHECK (amount_fen >= 0),
    state       TEXT NOT NULL DEFAULT 'done' CHECK (state IN ('pending', 'done', 'cancelled')),
    created_at  BIGINT NOT NULL,
    done_at     BIGINT
);
CREATE INDEX payment_order ON payment(orderform_id);
CREATE INDEX payment_customer ON payment(customer_id);

CREATE TABLE comment (
    id            BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    orderform_id  BIGINT NOT NULL UNIQUE REFERENCES orderform(id),
    customer_id   BIGINT NOT NULL REFERENCES customer(id),
    technician_id BIGINT NOT NULL REFERENCES technician(id),
    comment       TEXT NOT NULL DEFAULT '',
    credit        BIGINT NOT NULL CHECK (credit BETWEEN 1 AND 5),
    major         BIGINT NOT NULL CHECK (major BETWEEN 1 AND 5),
    time_keeping  BIGINT NOT NULL CHECK (time_keeping BETWEEN 1 AND 5),
    created_at    BIGINT NOT NULL
);
CREATE INDEX comment_technician ON comment(technician_id, created_at);

CREATE TABLE notice (
    id               BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    title            TEXT NOT NULL,
    description_text TEXT NOT NULL DEFAULT '',
    picture          TEXT NOT NULL DEFAULT '',
    sequence         BIGINT NOT NULL DEFAULT 0,
    created_at       BIGINT NOT NULL
);

-- type 0: opening pictures (is_static 0 guide page, 1 splash); type 1: home banners.
CREATE TABLE picture (
    id        BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    type      BIGINT NOT NULL CHECK (type IN (0, 1)),
    url       TEXT NOT NULL DEFAULT '',
    is_static BIGINT NOT NULL DEFAULT 0,
    picurl    TEXT NOT NULL DEFAULT '',
    sequence  BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX picture_type ON picture(type, sequence);

CREATE TABLE collection_project (
    customer_id  BIGINT NOT NULL REFERENCES customer(id) ON DELETE CASCADE,
    projectkk_id BIGINT NOT NULL REFERENCES projectkk(id) ON DELETE CASCADE,
    created_at   BIGINT NOT NULL,
    PRIMARY KEY (customer_id, projectkk_id)
);

CREATE TABLE collection_technician (
    customer_id   BIGINT NOT NULL REFERENCES customer(id) ON DELETE CASCADE,
    technician_id BIGINT NOT NULL REFERENCES technician(id) ON DELETE CASCADE,
    created_at    BIGINT NOT NULL,
    PRIMARY KEY (customer_id, technician_id)
);

CREATE TABLE feedback (
    id          BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    customer_id BIGINT NOT NULL REFERENCES customer(id) ON DELETE CASCADE,
    text        TEXT NOT NULL,
    created_at  BIGINT NOT NULL
);

-- Texts relayed for sending. template names which of the app's texts it is.
CREATE TABLE sms_outbox (
    id          BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    phone       TEXT NOT NULL,
    msg         TEXT NOT NULL,
    template    TEXT NOT NULL,
    sender_kind TEXT,
    sender_id   BIGINT,
    state       TEXT NOT NULL DEFAULT 'queued' CHECK (state IN ('queued', 'sent', 'failed')),
    created_at  BIGINT NOT NULL,
    sent_at     BIGINT
);
CREATE INDEX sms_outbox_phone ON sms_outbox(phone, created_at);

-- The last code relayed to a number, kept hashed; void when used, expired or out of tries.
CREATE TABLE sms_code (
    phone      TEXT PRIMARY KEY,
    code_hash  TEXT NOT NULL,
    purpose    TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    expires_at BIGINT NOT NULL,
    tries_left BIGINT NOT NULL DEFAULT 3,
    used       BIGINT NOT NULL DEFAULT 0
);
)SQL"},

    // Version 2: limits that hold across several server instances, so they live here.
    {R"SQL(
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
     R"SQL(
-- The client address a text was asked from, for the per-address limit on code texts.
ALTER TABLE sms_outbox ADD COLUMN client_addr TEXT NOT NULL DEFAULT '';
CREATE INDEX sms_outbox_template ON sms_outbox(template, created_at);
CREATE INDEX sms_outbox_client ON sms_outbox(client_addr, template, created_at);

-- An order's text goes once to each receiver.
CREATE TABLE sms_order_text (
    orderform_id BIGINT NOT NULL REFERENCES orderform(id),
    template     TEXT NOT NULL,
    phone        TEXT NOT NULL,
    outbox_id    BIGINT NOT NULL,
    PRIMARY KEY (orderform_id, template, phone)
);

-- Failed tries per subject (a number, a client address, a customer) in the current window.
CREATE TABLE throttle (
    scope        TEXT NOT NULL,
    subject      TEXT NOT NULL,
    window_start BIGINT NOT NULL,
    failures     BIGINT NOT NULL,
    locked_until BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (scope, subject)
);
CREATE INDEX throttle_age ON throttle(window_start);

-- A page of the payment service is good until expires_at; an order (and a customer's
-- recharge) has at most one open at a time.
ALTER TABLE payment ADD COLUMN expires_at BIGINT;
-- Pages opened before had no end; they are closed.
UPDATE payment SET state = 'cancelled', done_at = created_at WHERE state = 'pending';
CREATE UNIQUE INDEX payment_open_order ON payment(orderform_id) WHERE state = 'pending' AND orderform_id IS NOT NULL;
CREATE UNIQUE INDEX payment_open_recharge ON payment(customer_id) WHERE state = 'pending' AND kind = 'recharge';
CREATE INDEX payment_pending ON payment(state, expires_at);
)SQL"},

    // Version 3: indexes for lookups that otherwise read a whole technician's or the whole
    // table's orders: whether a customer has an order with a technician, and which order used
    // a coupon copy (the foreign key's own index). PostgreSQL also gets its order lists' keys in
    // the lists' order (latest start first, orders without a start last), which its backward
    // index scan would otherwise give with those orders first.
    {R"SQL(
CREATE INDEX orderform_pair ON orderform(technician_id, customer_id);
CREATE INDEX customer_coupon_used_order ON customer_coupon(used_order_id);
)SQL",
     R"SQL(
CREATE INDEX orderform_pair ON orderform(technician_id, customer_id);
CREATE INDEX customer_coupon_used_order ON customer_coupon(used_order_id);
DROP INDEX orderform_technician;
DROP INDEX orderform_customer;
CREATE INDEX orderform_technician ON orderform(technician_id, state, start_at DESC NULLS LAST, id DESC);
CREATE INDEX orderform_customer ON orderform(customer_id, state, start_at DESC NULLS LAST, id DESC);
)SQL"},

    // Version 4: how many orders each customer and technician has in each state, kept by the
    // database itself as orders come, change state or go, so a list's total costs one lookup
    // instead of a count over all of that person's orders.
    {R"SQL(
CREATE TABLE order_tally (
    role     TEXT NOT NULL CHECK (role IN ('customer', 'technician')),
    owner_id INTEGER NOT NULL,
    state    INTEGER NOT NULL,
    n        INTEGER NOT NULL CHECK (n >= 0),
    PRIMARY KEY (role, owner_id, state)
) WITHOUT ROWID;
INSERT INTO order_tally SELECT 'customer', customer_id, state, count(*) FROM orderform GROUP BY customer_id, state;
INSERT INTO order_tally SELECT 'technician', technician_id, state, count(*) FROM orderform
    WHERE technician_id IS NOT NULL GROUP BY technician_id, state;
CREATE TRIGGER orderform_tally_insert AFTER INSERT ON orderform BEGIN
    INSERT INTO order_tally VALUES ('customer', NEW.customer_id, NEW.state, 1)
        ON CONFLICT (role, owner_id, state) DO UPDATE SET n = n + 1;
    INSERT INTO order_tally SELECT 'technician', NEW.technician_id, NEW.state, 1 WHERE NEW.technician_id IS NOT NULL
        ON CONFLICT (role, owner_id, state) DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER orderform_tally_delete AFTER DELETE ON orderform BEGIN
    UPDATE order_tally SET n = n - 1 WHERE role = 'customer' AND owner_id = OLD.customer_id AND state = OLD.state;
    UPDATE order_tally SET n = n - 1 WHERE role = 'technician' AND owner_id = OLD.technician_id AND state = OLD.state;
END;
CREATE TRIGGER orderform_tally_update AFTER UPDATE OF customer_id, technician_id, state ON orderform
WHEN OLD.customer_id IS NOT NEW.customer_id OR OLD.technician_id IS NOT NEW.technician_id OR OLD.state IS NOT NEW.state
BEGIN
    UPDATE order_tally SET n = n - 1 WHERE role = 'customer' AND owner_id = OLD.customer_id AND state = OLD.state;
    UPDATE order_tally SET n = n - 1 WHERE role = 'technician' AND owner_id = OLD.technician_id AND state = OLD.state;
    INSERT INTO order_tally VALUES ('customer', NEW.customer_id, NEW.state, 1)
        ON CONFLICT (role, owner_id, state) DO UPDATE SET n = n + 1;
    INSERT INTO order_tally SELECT 'technician', NEW.technician_id, NEW.state, 1 WHERE NEW.technician_id IS NOT NULL
        ON CONFLICT (role, owner_id, state) DO UPDATE SET n = n + 1;
END;
)SQL",
     R"SQL(
CREATE TABLE order_tally (
    role     TEXT NOT NULL CHECK (role IN ('customer', 'technician')),
    owner_id BIGINT NOT NULL,
    state    BIGINT NOT NULL,
    n        BIGINT NOT NULL CHECK (n >= 0),
    PRIMARY KEY (role, owner_id, state)
);
INSERT INTO order_tally SELECT 'customer', customer_id, state, count(*) FROM orderform GROUP BY customer_id, state;
INSERT INTO order_tally SELECT 'technician', technician_id, state, count(*) FROM orderform
    WHERE technician_id IS NOT NULL GROUP BY technician_id, state;
-- A decrement is an UPDATE: an INSERT's candidate row with n = -1 fails the CHECK before the
-- conflict with the existing row is found.
CREATE FUNCTION order_tally_add(r TEXT, owner BIGINT, s BIGINT, d BIGINT) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF d < 0 THEN
        UPDATE order_tally SET n = n + d WHERE role = r AND owner_id = owner AND state = s;
    ELSE
        INSERT INTO order_tally VALUES (r, owner, s, d)
            ON CONFLICT (role, owner_id, state) DO UPDATE SET n = order_tally.n + d;
    END IF;
END
$$;
CREATE FUNCTION orderform_tally() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM order_tally_add('customer', OLD.customer_id, OLD.state, -1);
        IF OLD.technician_id IS NOT NULL THEN
            PERFORM order_tally_add('technician', OLD.technician_id, OLD.state, -1);
        END IF;
    END IF;
    IF TG_OP IN ('UPDATE', 'INSERT') THEN
        PERFORM order_tally_add('customer', NEW.customer_id, NEW.state, 1);
        IF NEW.technician_id IS NOT NULL THEN
            PERFORM order_tally_add('technician', NEW.technician_id, NEW.state, 1);
        END IF;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER orderform_tally_insert AFTER INSERT OR DELETE ON orderform
    FOR EACH ROW EXECUTE FUNCTION orderform_tally();
CREATE TRIGGER orderform_tally_update AFTER UPDATE OF customer_id, technician_id, state ON orderform
    FOR EACH ROW WHEN (OLD.customer_id IS DISTINCT FROM NEW.customer_id
        OR OLD.technician_id IS DISTINCT FROM NEW.technician_id OR OLD.state IS DISTINCT FROM NEW.state)
    EXECUTE FUNCTION orderform_tally();
)SQL"},

    // Version 5: each technician's income from finished orders per calendar month of the finish
    // (span 'month', start_at the month's first second) and in all (span 'all', start_at 0), kept
    // by the database like the order tally, so a ranking reads one row per technician instead of
    // every finished order.
    {R"SQL(
CREATE TABLE income_tally (
    span          TEXT NOT NULL CHECK (span IN ('month', 'all')),
    start_at      INTEGER NOT NULL,
    technician_id INTEGER NOT NULL,
    income_fen    INTEGER NOT NULL CHECK (income_fen >= 0),
    PRIMARY KEY (span, start_at, technician_id)
) WITHOUT ROWID;
INSERT INTO income_tally
    SELECT 'month', CAST(strftime('%s', finished_at, 'unixepoch', 'start of month') AS INTEGER), technician_id,
        sum(CASE WHEN state = 1 THEN mony_fen + coalesce(add_money_fen, 0) ELSE mony_fen END)
    FROM orderform WHERE state IN (1, 2) AND technician_id IS NOT NULL AND finished_at IS NOT NULL
    GROUP BY 2, 3;
INSERT INTO income_tally
    SELECT 'all', 0, technician_id, sum(CASE WHEN state = 1 THEN mony_fen + coalesce(add_money_fen, 0) ELSE mony_fen END)
    FROM orderform WHERE state IN (1, 2) AND technician_id IS NOT NULL AND finished_at IS NOT NULL
    GROUP BY technician_id;
-- An order earns while it is finished (state 1 with its additional amount, 2 without) and has a
-- technician and a finish time. A change takes the old earning off and puts the new one on.
CREATE TRIGGER orderform_income_insert AFTER INSERT ON orderform
WHEN NEW.state IN (1, 2) AND NEW.technician_id IS NOT NULL AND NEW.finished_at IS NOT NULL
BEGIN
    INSERT INTO income_tally VALUES ('month',
        CAST(strftime('%s', NEW.finished_at, 'unixepoch', 'start of month') AS INTEGER), NEW.technician_id,
        CASE WHEN NEW.state = 1 THEN NEW.mony_fen + coalesce(NEW.add_money_fen, 0) ELSE NEW.mony_fen END)
        ON CONFLICT (span, start_at, technician_id) DO UPDATE SET income_fen = income_fen + excluded.income_fen;
    INSERT INTO income_tally VALUES ('all', 0, NEW.technician_id,
        CASE WHEN NEW.state = 1 THEN NEW.mony_fen + coalesce(NEW.add_money_fen, 0) ELSE NEW.mony_fen END)
        ON CONFLICT (span, start_at, technician_id) DO UPDATE SET income_fen = income_fen + excluded.income_fen;
END;
CREATE TRIGGER orderform_income_delete AFTER DELETE ON orderform
WHEN OLD.state IN (1, 2) AND OLD.technician_id IS NOT NULL AND OLD.finished_at IS NOT NULL
BEGIN
    UPDATE income_tally
        SET income_fen = income_fen - CASE WHEN OLD.state = 1 THEN OLD.mony_fen + coalesce(OLD.add_money_fen, 0)
                                           ELSE OLD.mony_fen END
        WHERE technician_id = OLD.technician_id AND ((span = 'all' AND start_at = 0) OR
            (span = 'month' AND start_at = CAST(strftime('%s', OLD.finished_at, 'unixepoch', 'start of month') AS INTEGER)));
END;
CREATE TRIGGER orderform_income_update_old AFTER UPDATE OF state, technician_id, finished_at, mony_fen, add_money_fen
ON orderform WHEN OLD.state IN (1, 2) AND OLD.technician_id IS NOT NULL AND OLD.finished_at IS NOT NULL
BEGIN
    UPDATE income_tally
        SET income_fen = income_fen - CASE WHEN OLD.state = 1 THEN OLD.mony_fen + coalesce(OLD.add_money_fen, 0)
                                           ELSE OLD.mony_fen END
        WHERE technician_id = OLD.technician_id AND ((span = 'all' AND start_at = 0) OR
            (span = 'month' AND start_at = CAST(strftime('%s', OLD.finished_at, 'unixepoch', 'start of month') AS INTEGER)));
END;
CREATE TRIGGER orderform_income_update_new AFTER UPDATE OF state, technician_id, finished_at, mony_fen, add_money_fen
ON orderform WHEN NEW.state IN (1, 2) AND NEW.technician_id IS NOT NULL AND NEW.finished_at IS NOT NULL
BEGIN
    INSERT INTO income_tally VALUES ('month',
        CAST(strftime('%s', NEW.finished_at, 'unixepoch', 'start of month') AS INTEGER), NEW.technician_id,
        CASE WHEN NEW.state = 1 THEN NEW.mony_fen + coalesce(NEW.add_money_fen, 0) ELSE NEW.mony_fen END)
        ON CONFLICT (span, start_at, technician_id) DO UPDATE SET income_fen = income_fen + excluded.income_fen;
    INSERT INTO income_tally VALUES ('all', 0, NEW.technician_id,
        CASE WHEN NEW.state = 1 THEN NEW.mony_fen + coalesce(NEW.add_money_fen, 0) ELSE NEW.mony_fen END)
        ON CONFLICT (span, start_at, technician_id) DO UPDATE SET income_fen = income_fen + excluded.income_fen;
END;
)SQL",
     R"SQL(
CREATE TABLE income_tally (
    span          TEXT NOT NULL CHECK (span IN ('month', 'all')),
    start_at      BIGINT NOT NULL,
    technician_id BIGINT NOT NULL,
    income_fen    BIGINT NOT NULL CHECK (income_fen >= 0),
    PRIMARY KEY (span, start_at, technician_id)
);
-- The first second of the month of a point in time (seconds of civil time, read as UTC).
CREATE FUNCTION income_month(t BIGINT) RETURNS BIGINT LANGUAGE sql IMMUTABLE AS $$
    SELECT extract(epoch FROM date_trunc('month', to_timestamp(t) AT TIME ZONE 'UTC'))::BIGINT
$$;
-- What an order earns its technician while it is finished (state 1 with its additional amount,
-- 2 without) and has a technician and a finish time; NULL otherwise.
CREATE FUNCTION order_earning(state BIGINT, technician BIGINT, finished BIGINT, mony BIGINT, add_mony BIGINT)
RETURNS BIGINT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN technician IS NULL OR finished IS NULL THEN NULL
                WHEN state = 1 THEN mony + coalesce(add_mony, 0) WHEN state = 2 THEN mony END
$$;
INSERT INTO income_tally
    SELECT 'month', income_month(finished_at), technician_id,
        sum(order_earning(state, technician_id, finished_at, mony_fen, add_money_fen))
    FROM orderform WHERE state IN (1, 2) AND technician_id IS NOT NULL AND finished_at IS NOT NULL
    GROUP BY 2, 3;
INSERT INTO income_tally
    SELECT 'all', 0, technician_id, sum(order_earning(state, technician_id, finished_at, mony_fen, add_money_fen))
    FROM orderform WHERE state IN (1, 2) AND technician_id IS NOT NULL AND finished_at IS NOT NULL
    GROUP BY technician_id;
-- A change takes the old earning off and puts the new one on; a decrement is an UPDATE, as in
-- order_tally_add.
CREATE FUNCTION orderform_income() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    earned BIGINT;
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        earned := order_earning(OLD.state, OLD.technician_id, OLD.finished_at, OLD.mony_fen, OLD.add_money_fen);
        IF earned IS NOT NULL THEN
            UPDATE income_tally SET income_fen = income_fen - earned
                WHERE span = 'month' AND start_at = income_month(OLD.finished_at) AND technician_id = OLD.technician_id;
            UPDATE income_tally SET income_fen = income_fen - earned
                WHERE span = 'all' AND start_at = 0 AND technician_id = OLD.technician_id;
        END IF;
    END IF;
    IF TG_OP IN ('UPDATE', 'INSERT') THEN
        earned := order_earning(NEW.state, NEW.technician_id, NEW.finished_at, NEW.mony_fen, NEW.add_money_fen);
        IF earned IS NOT NULL THEN
            INSERT INTO income_tally VALUES ('month', income_month(NEW.finished_at), NEW.technician_id, earned),
                ('all', 0, NEW.technician_id, earned)
                ON CONFLICT (span, start_at, technician_id)
                DO UPDATE SET income_fen = income_tally.income_fen + excluded.income_fen;
        END IF;
    END IF;
    RETURN NULL;
END
$$;
-- Bookings come in unpaid: their insert does not call the function at all.
CREATE TRIGGER orderform_income_insert AFTER INSERT ON orderform FOR EACH ROW
    WHEN (NEW.state IN (1, 2) AND NEW.technician_id IS NOT NULL AND NEW.finished_at IS NOT NULL)
    EXECUTE FUNCTION orderform_income();
CREATE TRIGGER orderform_income_delete AFTER DELETE ON orderform FOR EACH ROW
    WHEN (OLD.state IN (1, 2) AND OLD.technician_id IS NOT NULL AND OLD.finished_at IS NOT NULL)
    EXECUTE FUNCTION orderform_income();
CREATE TRIGGER orderform_income_update AFTER UPDATE OF state, technician_id, finished_at, mony_fen, add_money_fen
    ON orderform FOR EACH ROW WHEN ((OLD.state IN (1, 2) OR NEW.state IN (1, 2)) AND (OLD.state IS DISTINCT FROM NEW.state
        OR OLD.technician_id IS DISTINCT FROM NEW.technician_id OR OLD.finished_at IS DISTINCT FROM NEW.finished_at
        OR OLD.mony_fen IS DISTINCT FROM NEW.mony_fen OR OLD.add_money_fen IS DISTINCT FROM NEW.add_money_fen))
    EXECUTE FUNCTION orderform_income();
)SQL"},

    // Version 6: the orders that hold a technician's time (all but cancelled ones) by technician
    // and start, so a free-time check is one range per technician instead of one per state.
    {R"SQL(
CREATE INDEX orderform_holding ON orderform(technician_id, start_at) WHERE state <> -2;
)SQL",
     R"SQL(
CREATE INDEX orderform_holding ON orderform(technician_id, start_at) WHERE state <> -2;
)SQL"},

    // Version 7: a technician's orders that hold his time never overlap, kept by PostgreSQL
    // itself, so bookings need not run SERIALIZABLE to keep it across instances: the second of
    // two overlapping inserts waits for the first to end and is refused if it committed. Times
    // are half-open, [start, start + minutes), as the free-time checks read them. btree_gist
    // gives the technician's key its equality in the GiST index; it is a trusted extension, so
    // the database's owner may create it. SQLite's writers take turns and a booking checks the
    // time inside its write, so it has nothing to add.
    {R"SQL(
SELECT 1;
)SQL",
     R"SQL(
CREATE EXTENSION IF NOT EXISTS btree_gist;
ALTER TABLE orderform ADD CONSTRAINT orderform_no_overlap EXCLUDE USING gist
    (technician_id WITH =, int8range(start_at, start_at + minutes * 60) WITH &&)
    WHERE (state <> -2 AND technician_id IS NOT NULL AND start_at IS NOT NULL);
)SQL"},
};

} // namespace

// The list's length is the current version, 7 with the entries above, so appending an entry raises
// it and there is no separate constant to keep in step. The cast to int keeps the comparisons with
// a version read from the database signed. The list is filled during start-up initialization, so a
// call from another source file's static initializer could still see it empty and get 0.
int schemaVersion() { return static_cast<int>(migrations.size()); }

namespace {

// Stops a server from working on a schema that a later one has already changed, since the list has
// no scripts for going back. Both migration paths call it after reading the stored version and
// before running any script. It reports by throwing, so callers need no result check, and the code
// -1 marks an error raised here rather than one of SQLite's own result codes.
void tooNew(int found) {
    // An equal version passes and leaves the callers' loops nothing to do. With seven entries, a
    // stored 7 is accepted, and a stored 8 throws "database schema version 8 is newer than this
    // server (7)".
    if (found > schemaVersion())
        throw DatabaseError("database schema version " + std::to_string(found) + " is newer than this server (" +
                                std::to_string(schemaVersion()) + ")",
                            -1);
}

// Commits each version on its own, together with its number, so an upgrade that stops halfway
// keeps the versions already done and the next start goes on from there. If a file at version 4
// fails on the script for version 6, it stays at version 5 with that version's tables and indexes
// complete. The PostgreSQL path differs here: it keeps all pending versions or none.
int migrateSqlite(Connection& c) {
    // Kept outside the inner block because the number is needed after the statement has been
    // destroyed. Zero is also what SQLite reports for a file whose version was never set, so a new
    // file starts at the first entry.
    int found = 0;
    {
        // user_version is an integer SQLite keeps in the database file's header, so the version
        // can be read before any table exists. The surrounding braces matter: one step fetches the
        // row without running the statement to its end, and leaving the block resets it and
        // returns it to the connection's cache before the first transaction begins.
        auto st = c.prepare("PRAGMA user_version");
        // Columns count from 0 here, although bound parameters count from 1. The header field is
        // 32 bits wide, so narrowing the 64-bit value to int loses nothing.
        if (st.step()) found = static_cast<int>(st.integer(0));
    }
    // Checked while no transaction is open, so a refusal leaves the file untouched and needs no
    // rollback. Without this check a newer file would simply skip the loop, and the server would
    // go on with tables it does not know.
    tooNew(found);
    // v is both the version the file has now and the index of the script that leads to the next
    // one. For a file at version 5 the loop runs entry 5 and records 6, then runs entry 6 and
    // records 7, and stops. A file already at 7 runs nothing, and a new file runs all the entries
    // from 0.
    for (int v = found; v < schemaVersion(); ++v) {
        // IMMEDIATE takes SQLite's write lock here instead of at the script's first write, so a
        // lock held by another process shows up before any change has been made. The line stands
        // before the try because a BEGIN that fails leaves no transaction, and the ROLLBACK in the
        // handler would then have nothing to end.
        c.exec("BEGIN IMMEDIATE");
        // From here on a transaction is open, so every way out of the block has to end it: COMMIT
        // when all goes well, the handler when anything throws.
        try {
            // Runs the whole script in one call; exec takes several statements but no parameters.
            // Scripts use plain CREATE TABLE without IF NOT EXISTS, so running one a second time
            // would fail on the first table that already exists. That is why the number must move
            // together with the script.
            c.exec(migrations[static_cast<std::size_t>(v)].sqlite);
            c.exec("PRAGMA user_version = " + std::to_string(v + 1));
            // Inside the try because a COMMIT can fail too, for instance while another connection
            // is still reading. SQLite then keeps the transaction open, and the handler ends it.
            c.exec("COMMIT");
        } catch (...) {
            // Undoes the current version only, since the ones before it were committed in earlier
            // rounds of the loop. It also takes the connection out of the transaction, which a
            // pool requires before handing a connection out again.
            c.exec("ROLLBACK");
            // Rethrows the original exception, so the caller still sees its type and codes. It
            // also leaves the loop, as it must: later scripts build on earlier ones, for example
            // version 2 alters the payment table that version 1 creates.
            throw;
        }
    }
    // The version from before the loop, not the one reached. A result of 0 means the file was new
    // and has just received the whole schema, a number below schemaVersion() means it was
    // upgraded, and schemaVersion() itself means nothing ran.
    return found;
}

// Instances that start together take turns on one advisory lock, so exactly one of them finds
// the database empty (and seeds it). PostgreSQL's schema changes are transactional, so all
// pending versions and their number commit together, in one transaction under the lock.
int migratePostgres(Connection& c) {
    // Stays 0 for a database that has no version row yet, which makes the loop below begin with
    // the first entry.
    int found = 0;
    // Everything from the lock to the new version number belongs to this one transaction. Like the
    // SQLite path's BEGIN, it stands before the try, so that a failure to start is not followed by
    // a ROLLBACK. A caller's own open transaction would be a problem here: PostgreSQL answers a
    // nested BEGIN with just a warning, and the COMMIT below would then commit the caller's work
    // as well.
    c.exec("BEGIN");
    try {
        // Must come before the version is read. Suppose two instances start on an empty database:
        // the first gets the lock, finds 0, runs all scripts and commits; the second waits here,
        // then reads 7, runs nothing and returns 7. Under PostgreSQL's default READ COMMITTED the
        // later SELECT sees what the first one committed. The number itself just has to be the
        // same in all instances and unused by other advisory locks in this database. No unlock
        // call is needed, because the lock ends with the transaction, even if the connection is
        // lost.
        c.exec("SELECT pg_advisory_xact_lock(7324860151)");
        // Comes after the lock because IF NOT EXISTS alone does not settle a race: two sessions
        // creating the same table at the same moment can still collide in PostgreSQL's catalog,
        // and one would get an error. The table cannot be made by a migration script, since its
        // content decides which scripts run.
        c.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        {
            // Goes through prepare because exec hands back no rows. max over an empty table gives
            // NULL, which coalesce turns into 0, so a table created a moment ago reads as version
            // 0 and not as a missing value. The block ends the statement before the scripts run on
            // the same connection.
            auto st = c.prepare("SELECT coalesce(max(version), 0) FROM schema_version");
            // An aggregate without GROUP BY yields exactly one row, even over an empty table, so
            // this step is expected to find one.
            if (st.step()) found = static_cast<int>(st.integer(0));
        }
        // Runs inside the try, unlike on the SQLite path, because the version can be trusted to
        // stand still only while the lock is held. When it throws, the handler rolls back, which
        // frees the lock for waiting instances and also removes the version table if this
        // transaction created it.
        tooNew(found);
        // Runs the pending entries oldest first, since later ones rely on earlier ones: version 3
        // drops and rebuilds two indexes that version 1 made. From version 5 it runs entries 5 and
        // 6. There is no commit between them, so if entry 6 is refused, for example because
        // existing orders overlap, the index from entry 5 is undone as well and the database is
        // still at version 5.
        for (int v = found; v < schemaVersion(); ++v) c.exec(migrations[static_cast<std::size_t>(v)].postgres);
        // True exactly when the loop above ran at least one script. An instance that finds the
        // schema current leaves the version row alone. The final number is written once, after the
        // loop, because no other session can see the versions in between.
        if (found < schemaVersion()) {
            // Delete and insert work the same for a new table without a row and for an old one
            // with a row, where an UPDATE would change nothing in the empty table. They also keep
            // the table at one row, which its definition does not enforce.
            c.exec("DELETE FROM schema_version");
            // exec takes no parameters, so the number goes into the text; it is the length of the
            // list in this program, never outside input. The other sessions see the delete and
            // this insert together at the commit, not a table without a version.
            c.exec("INSERT INTO schema_version (version) VALUES (" + std::to_string(schemaVersion()) + ")");
        }
        // The tables, the version number and the release of the lock take effect at this one
        // point, so the next instance in line finds either the finished schema or, after a
        // failure, the untouched one. A connection lost before this line leaves the database as it
        // was.
        c.exec("COMMIT");
    } catch (...) {
        // After an error PostgreSQL rejects further statements until the transaction ends, so the
        // connection is of no use without this. It undoes all the versions run in this call, not
        // just the failing one, and lets the next waiting instance take the lock and try for
        // itself.
        c.exec("ROLLBACK");
        // Passes on the original error, including PostgreSQL's five-character sqlstate when it is
        // a DatabaseError. There is no second attempt here.
        throw;
    }
    // As on the SQLite path, this is the version before the scripts ran. Because it was read under
    // the lock, 0 reaches just the one instance that created the schema; those that waited behind
    // it get the version it committed, so first-time data is not entered twice.
    return found;
}

} // namespace

// Both paths send their own BEGIN and COMMIT on the connection they are given, so call this
// directly on a connection and not from inside a function passed to Database::write, where a
// transaction is already open. Calling it again on a current database runs no scripts and returns
// schemaVersion(). Failures arrive as exceptions, so a returned number means the schema is at the
// latest version.
int migrate(Connection& c) { return c.backend() == Backend::sqlite ? migrateSqlite(c) : migratePostgres(c); }

} // namespace orvessa::store

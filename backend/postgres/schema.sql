-- Schema of the hosted backend: every table of backend/schema/tables.json, its indexes,
-- the remote procedures the app calls and the row-level security that confines each user
-- to the rows carrying their own user_id. The investor directory (angel_investors) is
-- readable by signed-in users and written only by the service role; anon reaches nothing.
--
-- The whole file is re-runnable: applying it again changes nothing and keeps every row.
-- It relies on the backend's auth.uid() and on the roles anon, authenticated and service_role.

create extension if not exists pg_trgm;
-- The hosted backend keeps extensions in their own schema; the trigram operator classes
-- below are found through this path there and in public elsewhere.
set search_path = public, extensions;

-- Investor directory shared by every user: searched, filtered, counted and paged by signed-in users, written only by the service role or the directory import.
create table if not exists public.angel_investors (
    id                                 uuid default gen_random_uuid() primary key,
    name                               text not null,
    link                               text not null,
    primary_job_title                  text,
    location_identifiers               text,
    first_name                         text,
    last_name                          text,
    location_group_identifiers         text,
    description                        text,
    twitter                            text,
    linkedin                           text,
    attended_schools                   text,
    organization_name                  text,
    organization_link                  text,
    current_organization_name          text,
    current_organization_link          text,
    company_name                       text,
    company_link                       text,
    company_categories                 text,
    company_location_identifiers       text,
    company_short_description          text,
    company_website                    text,
    company_linkedin                   text,
    company_twitter                    text,
    company_description                text,
    company_location_group_identifiers text,
    company_category_groups            text,
    company_last_funding_at            timestamptz,
    company_last_funding_total         double precision,
    company_last_funding_type          text,
    company_funding_total              double precision,
    company_investor_identifiers       text,
    company_revenue_range              text,
    company_operating_status           text,
    company_founded_on                 timestamptz,
    company_exited_on                  timestamptz,
    company_closed_on                  timestamptz,
    company_contact_email              text,
    company_founder_identifiers        text,
    company_num_employees_enum         text,
    company_num_funding_rounds         bigint,
    company_funding_stage              text,
    company_last_equity_funding_total  double precision,
    company_last_equity_funding_type   text,
    company_equity_funding_total       double precision,
    company_founder_links              text,
    company_funding_total_usd          double precision,
    funding_numeric                    double precision,
    created_at                         timestamptz default now(),
    updated_at                         timestamptz default now(),
    relevant_experiences               text,
    status                             text,
    match_reason                       text,
    investor_type                      text,
    investor_stage                     text,
    simplified_relevant_experiences    text
);
create index if not exists angel_investors_name_idx on public.angel_investors (name);
create index if not exists angel_investors_linkedin_idx on public.angel_investors (linkedin);

-- LinkedIn profiles researched for one founder: fit score and reasons, outreach messages, point of contact, review and board state, raw enrichment data.
create table if not exists public.linkedin_profiles (
    id                                    uuid default gen_random_uuid() primary key,
    user_id                               uuid not null,
    profile_url                           text not null,
    name                                  text,
    company                               text,
    status                                text,
    outreach_status                       text,
    contacted                             text default 'ToBeContacted',
    "Last_message_status"                 text,
    feedback                              text,
    reason                                text,
    short_reason                          text,
    website                               text,
    poc_first_name                        text,
    poc_last_name                         text,
    poc_email                             text,
    poc_reason                            text,
    poc_linkedin                          text,
    linkedin_connection_request           text,
    linkedin_coldoutreach                 text,
    email_cold_message                    text,
    linkedin_followup_1                   text,
    email_followup_1                      text,
    linkedin_followup_2                   text,
    email_followup_2                      text,
    linkedin_followup_3                   text,
    email_followup_3                      text,
    deal_company_name                     text,
    deal_company_website                  text,
    deal_continent                        text,
    deal_country                          text,
    investor_image                        text,
    profile_image                         text,
    contact                               boolean,
    experiences                           text,
    education                             text,
    headline                              text,
    location                              text,
    current_position                      text,
    summary                               text,
    profile_summary                       text,
    detailed_experience_education_summary text,
    archived                              boolean default false not null,
    final_similarity_score                double precision,
    raw_apollo_people_data                text,
    raw_apollo_company_data               text,
    warm_connections_all                  jsonb,
    created_at                            timestamptz default now()
);
create index if not exists linkedin_profiles_user_id_archived_idx on public.linkedin_profiles (user_id, archived);
create index if not exists linkedin_profiles_user_id_profile_url_idx on public.linkedin_profiles (user_id, profile_url);
-- The founder's people are read in pages by key, after the last (created_at, id) of the page before.
drop index if exists public.linkedin_profiles_user_id_created_at_idx;
create index if not exists linkedin_profiles_user_id_created_at_id_idx on public.linkedin_profiles (user_id, created_at, id);

-- Rows of linkedin_profiles set aside when duplicates of one person were merged into one row, column by column: the row as it was, as JSON, and the id of the row kept.
create table if not exists public.linkedin_profiles_merged (
    id        uuid default gen_random_uuid() primary key,
    user_id   uuid not null,
    kept_id   uuid not null,
    profile   jsonb not null,
    merged_at timestamptz default now()
);
create index if not exists linkedin_profiles_merged_user_id_kept_id_idx on public.linkedin_profiles_merged (user_id, kept_id);

-- An older release's one-row-per-person index is on its own function of the link. Replacing the
-- functions below under it, or the table rewrite that adds profile_key, would rebuild it with
-- today's key, which may name as one person rows the old key kept apart ('%C3%89lodie' and
-- 'élodie'), before the merge below has joined them, and the whole file would fail: every index
-- on a function of the link goes first, and the merge puts the index back on the stored key.
do $$
declare
    stale record;
begin
    for stale in
        select index_class.relname
        from pg_index i join pg_class index_class on index_class.oid = i.indexrelid
        where i.indrelid = 'public.linkedin_profiles'::regclass
          and pg_get_indexdef(i.indexrelid) like '%linkedin_profile_key(%'
    loop
        execute format('drop index public.%I', stale.relname);
    end loop;
end
$$;

-- A percent-encoded part of a link as text; the part itself when its bytes are no UTF-8.
create or replace function public.linkedin_percent_decoded(part text) returns text
language plpgsql immutable set search_path = '' as $$
declare
    bytes bytea := '';
    at integer := 1;
begin
    if position('%' in part) = 0 then
        return part;
    end if;
    while at <= length(part) loop
        if substr(part, at, 1) = '%' and substr(part, at + 1, 2) ~ '^[0-9a-fA-F]{2}$' then
            bytes := bytes || decode(substr(part, at + 1, 2), 'hex');
            at := at + 3;
        else
            bytes := bytes || convert_to(substr(part, at, 1), 'UTF8');
            at := at + 1;
        end if;
    end loop;
    return convert_from(bytes, 'UTF8');
exception when character_not_in_repertoire or untranslatable_character then
    return part;
end
$$;

-- A text lower-cased character by character by Unicode's full mappings (ICU's root locale),
-- whatever the database's locale, as the embedded backend lower-cases: 'É' becomes 'é', and a
-- word's last 'Σ' becomes 'σ' (lower() of the whole text would write 'ς').
create or replace function public.linkedin_lowered(part text) returns text
language sql immutable set search_path = '' as $$
    select coalesce(string_agg(lower(letter collate "und-x-icu"), '' order by at), '')
    from regexp_split_to_table(part, '') with ordinality as letters(letter, at)
$$;

-- The person a LinkedIn profile link names, the rule the app and the embedded backend
-- (ProfileKey) use: 'linkedin.com/in/<name>', the name percent-decoded and lower-cased, for
-- the /in/, mobile /mwlite/in/ and legacy /pub/ forms on any linkedin.com host, with or without
-- scheme, query, fragment, sub-page or a note after the link; any other text lower-cased without
-- its scheme, 'www.', query, fragment and trailing '/'; 'É' and 'é' are one person, and so are
-- 'é' as one character and as 'e' followed by a combining accent (the key is in Unicode NFC).
create or replace function public.linkedin_profile_key(link text) returns text
language plpgsql immutable set search_path = '' as $$
declare
    written text := public.linkedin_lowered(substring(btrim(coalesce(link, ''), E' \t\r\n') from '^\S*'));
    host text;
    segments text[];
    parts integer;
    name text;
begin
    written := regexp_replace(regexp_replace(written, '^https?://', ''), '[?#].*$', '');
    if position('/' in written) > 0 then
        host := split_part(written, '/', 1);
        if host = 'linkedin.com' or host like '%.linkedin.com' then
            segments := string_to_array(substr(written, length(host) + 2), '/');
            parts := coalesce(cardinality(segments), 0);
            if parts > 0 and segments[parts] = '' then
                parts := parts - 1;
            end if;
            if segments[1] = 'in' and coalesce(segments[2], '') <> '' then
                name := segments[2];
            elsif segments[1] = 'mwlite' and segments[2] = 'in' and coalesce(segments[3], '') <> '' then
                name := segments[3];
            elsif segments[1] = 'pub' and coalesce(segments[2], '') <> '' then
                if parts = 2 then
                    name := segments[2];
                elsif parts = 5 and segments[3] <> '' and segments[4] <> '' and segments[5] <> '' then
                    name := segments[2] || '-' || segments[5] || segments[4] || segments[3];
                end if;
            end if;
            if name is not null then
                return normalize('linkedin.com/in/' || public.linkedin_lowered(public.linkedin_percent_decoded(name)), NFC);
            end if;
        end if;
    end if;
    return normalize(regexp_replace(regexp_replace(written, '^www\.', ''), '/+$', ''), NFC);
end
$$;

-- The person's key, kept by the database beside the link (null when the link names no one, so
-- that two rows without a link are two people); clients read it and look a person up by it.
alter table public.linkedin_profiles add column if not exists profile_key text
    generated always as (nullif(public.linkedin_profile_key(profile_url), '')) stored;
create index if not exists linkedin_profiles_user_id_profile_key_idx on public.linkedin_profiles (user_id, profile_key);

-- A key an older rule stored (before it read links in NFC, say) is computed again from its link.
-- Rows the new key joins would break the one-row-per-person index: it goes first, and the merge
-- below joins them and puts it back.
do $$
begin
    if exists (select 1 from public.linkedin_profiles
               where profile_key is distinct from nullif(public.linkedin_profile_key(profile_url), '')) then
        drop index if exists public.linkedin_profiles_person_key;
        update public.linkedin_profiles set profile_url = profile_url
        where profile_key is distinct from nullif(public.linkedin_profile_key(profile_url), '');
    end if;
end
$$;

-- One row per person among a founder's rows not archived, on the stored key. Before the index
-- first exists in this shape, the duplicates are merged, column by column, as the embedded
-- backend merges them: the row furthest in its outreach is kept (its outreach status, then its
-- board column, then the contact mark, then the most data, the oldest first on a tie) with its own
-- outreach status columns; the furthest board column and a contact mark of any row are kept;
-- every other empty cell is filled from the first row that has it, the founder's messages and
-- feedback in the order above and researched text from the row with the most data. The others
-- move to linkedin_profiles_merged.
do $$
declare
    filled text;
    founder_columns constant text[] := array['feedback',
        'linkedin_connection_request', 'linkedin_coldoutreach', 'email_cold_message', 'linkedin_followup_1',
        'email_followup_1', 'linkedin_followup_2', 'email_followup_2', 'linkedin_followup_3', 'email_followup_3'];
    empty constant jsonb[] := array['null', '""', '[]', '{}', '"[]"', '"{}"']::jsonb[];
    fixed constant text[] := array['id', 'user_id', 'profile_url', 'profile_key', 'archived', 'created_at',
        'outreach_status', 'status', 'Last_message_status'];
begin
    if coalesce(pg_get_indexdef(to_regclass('public.linkedin_profiles_person_key')), '') like '%(user_id, profile_key)%' then
        return;
    end if;
    drop index if exists public.linkedin_profiles_person_key;
    create temporary table dz_person_rows as
    select p.id, p.user_id, p.profile_key, p.created_at, p.contact, p.contacted,
           greatest(
               case lower(btrim(coalesce(p.outreach_status, ''))) when '' then 0 when 'not contacted' then 0 when 'not_contacted' then 0
                   when 'connection request sent' then 2 when 'connection accepted' then 3 when 'message sent' then 4
                   when 'replied' then 5 when 'meeting scheduled' then 6 when 'meeting completed' then 7
                   when 'not interested' then 8 when 'ghosted' then 8 when 'archived' then 8 else 1 end,
               case lower(btrim(coalesce(p.status, ''))) when '' then 0 when 'not contacted' then 0 when 'not_contacted' then 0
                   when 'connection request sent' then 2 when 'connection accepted' then 3 when 'message sent' then 4
                   when 'replied' then 5 when 'meeting scheduled' then 6 when 'meeting completed' then 7
                   when 'not interested' then 8 when 'ghosted' then 8 when 'archived' then 8 else 1 end) as outreach,
           case btrim(coalesce(p.contacted, '')) when 'Contacted' then 1 when 'Next Step Call' then 2 when 'Pitched' then 3
               when 'Diligence' then 4 when 'Won' then 5 when 'Lost' then 5 else 0 end as board,
           (select count(*) from jsonb_each(to_jsonb(p)) cell
            where cell.key <> 'profile_key' and cell.value <> all (empty)) as data
    from public.linkedin_profiles p
    where not p.archived and p.profile_key is not null;
    create temporary table dz_person_merge as
    select id, kept_id, founder_place, research_place, board from (
        select r.id, r.board,
               first_value(r.id) over founder_order as kept_id,
               row_number() over founder_order as founder_place,
               row_number() over research_order as research_place,
               count(*) over (partition by r.user_id, r.profile_key) as copies
        from dz_person_rows r
        window founder_order as (partition by r.user_id, r.profile_key
                                 order by r.outreach desc, r.board desc, coalesce(r.contact, false) desc, r.data desc,
                                          r.created_at nulls first, r.id),
               research_order as (partition by r.user_id, r.profile_key order by r.data desc, r.created_at nulls first, r.id)
    ) ranked
    where copies > 1;
    select string_agg(quote_ident(column_name), ', ' order by ordinal_position) into filled
    from information_schema.columns
    where table_schema = 'public' and table_name = 'linkedin_profiles'
      and column_name <> all (fixed);
    execute format(
        'update public.linkedin_profiles kept set (%1$s) = (select %1$s from jsonb_populate_record(kept, fill.cells))
         from (select chosen.kept_id, jsonb_object_agg(chosen.key, chosen.value) as cells from (
                   select distinct on (d.kept_id, cell.key) d.kept_id, cell.key, cell.value
                   from dz_person_merge d
                   join public.linkedin_profiles other on other.id = d.id
                   join public.linkedin_profiles k on k.id = d.kept_id
                   cross join lateral jsonb_each(to_jsonb(other)) cell
                   where cell.key <> all ($3)
                     and cell.value <> all ($1)
                     and (cell.key in (''contacted'', ''contact'') or coalesce(to_jsonb(k) -> cell.key, ''null'') = any ($1))
                   order by d.kept_id, cell.key,
                            case cell.key when ''contacted'' then -d.board
                                          when ''contact'' then -(coalesce(other.contact, false))::integer else 0 end,
                            case when cell.key = any ($2) or cell.key in (''contacted'', ''contact'') then d.founder_place
                                 else d.research_place end) chosen
               group by chosen.kept_id) fill
         where kept.id = fill.kept_id', filled) using empty, founder_columns, fixed;
    insert into public.linkedin_profiles_merged (user_id, kept_id, profile)
    select other.user_id, d.kept_id, to_jsonb(other)
    from dz_person_merge d join public.linkedin_profiles other on other.id = d.id
    where d.founder_place > 1;
    delete from public.linkedin_profiles where id in (select id from dz_person_merge where founder_place > 1);
    drop table dz_person_merge;
    drop table dz_person_rows;
    create unique index linkedin_profiles_person_key on public.linkedin_profiles (user_id, profile_key) where not archived;
end
$$;

-- One AI match of a founder's company with one directory investor, written by the matching engine.
create table if not exists public.matched_investors (
    id                           uuid default gen_random_uuid() primary key,
    user_id                      uuid not null,
    investor_id                  uuid not null references public.angel_investors (id) on delete cascade,
    is_match                     boolean,
    similarity_score             double precision not null,
    reasoning                    text,
    investment_thesis_alignment  text,
    user_company_description     text,
    user_industry                text,
    investor_linkedin            text,
    investor_description         text,
    investor_company_link        text,
    investor_company_categories  text,
    investor_company_description text,
    rank                         integer,
    created_at                   timestamptz default now(),
    constraint matched_investors_user_id_investor_id_key unique (user_id, investor_id)
);
create index if not exists matched_investors_user_id_similarity_score_idx on public.matched_investors (user_id, similarity_score);

-- The founder's single row: identity, company and questionnaire answers, message templates, automation limits and counters, filters, inbox settings, knowledge base, slide labels and deck analysis.
create table if not exists public.onboarding_profiles (
    id                                   uuid default gen_random_uuid() primary key,
    user_id                              uuid not null,
    first_name                           text default '',
    last_name                            text default '',
    email                                text default '',
    phone_number                         text default '',
    position                             text default '',
    company_name                         text default '',
    company_location                     text default '',
    company_description                  text default '',
    industry                             text default '',
    business_details                     text default '',
    product_description                  text default '',
    achievements                         text default '',
    competition                          text default '',
    competitive_advantage                text default '',
    funding_type                         text default '',
    funding_amount                       text default '',
    fund_use                             text default '',
    past_funding                         text default '',
    billboard                            text default '',
    onboarding_completed                 boolean default false,
    created_at                           timestamptz default now(),
    updated_at                           timestamptz default now(),
    linkedin_connection_request_template text default '',
    linkedin_cold_outreach_template      text default '',
    batch_size                           text,
    daily_limit                          text,
    daily_connection_limit               text,
    linkedin_profile_url                 text,
    inbox_draft_context                  text,
    days_inbox_to_process                integer,
    knowledge_base_qa                    text,
    hide_browser_processing              boolean default false,
    current_active_filters               text,
    already_processed_filters            text,
    linkedin_onboarding_completed        boolean default false,
    initial_run_completed                boolean default false,
    results_ready                        boolean default false,
    type_of_customer                     text,
    match_button_clicks                  integer default 0,
    research_agent_clicks                integer default 0,
    crm_agent_clicks                     integer default 0,
    match_investors_processed            integer default 0,
    research_investors_processed         integer default 0,
    crm_investors_processed              integer default 0,
    investors_researched_today           integer default 0,
    match_results                        text,
    slide_labels                         text,
    pitch_deck_analysis                  text,
    constraint onboarding_profiles_user_id_key unique (user_id)
);

-- The founder's outreach steps in order: title, message blocks as JSON text, delay before the step.
create table if not exists public.outreach_sequences (
    id             uuid default gen_random_uuid() primary key,
    user_id        uuid not null,
    sequence_order integer not null,
    message_title  text not null,
    message_blocks text,
    delay_days     integer,
    created_at     timestamptz default now()
);
create index if not exists outreach_sequences_user_id_sequence_order_idx on public.outreach_sequences (user_id, sequence_order);

-- Funnel usage events of a signed-in user (onboarding, dashboard, qualification, outreach); metadata is JSON text.
create table if not exists public.user_actions (
    id          uuid default gen_random_uuid() primary key,
    user_id     uuid not null,
    action_type text not null,
    action_name text not null,
    step_number integer,
    view_name   text,
    metadata    text,
    created_at  timestamptz default now()
);
create index if not exists user_actions_user_id_created_at_idx on public.user_actions (user_id, created_at);

-- Feedback entries sent from the feedback form; written by the app, never read by it.
create table if not exists public.user_feedback (
    id            uuid default gen_random_uuid() primary key,
    user_id       uuid not null,
    feedback_type text,
    feedback_text text,
    rating        integer,
    status        text default 'pending',
    created_at    timestamptz default now()
);
create index if not exists user_feedback_user_id_idx on public.user_feedback (user_id);

-- LinkedIn inbox conversations of a founder, keyed by the conversation id as text; reminder columns and archive flag.
create table if not exists public.chat_threads (
    id                     text primary key,
    user_id                uuid not null,
    created_at             timestamptz default now() not null,
    reminder_due_date      timestamptz,
    reminder_repeat        boolean default false,
    reminder_interval_days integer,
    reminder_task_text     text,
    last_message_sent_at   timestamptz,
    archived               boolean default false
);
create index if not exists chat_threads_user_id_archived_idx on public.chat_threads (user_id, archived);
create index if not exists chat_threads_user_id_created_at_idx on public.chat_threads (user_id, created_at);

-- People of each inbox conversation, the founder included.
create table if not exists public.chat_participants (
    id           uuid default gen_random_uuid() primary key,
    chat_id      text,
    profile_id   text,
    user_id      uuid not null,
    profile_name text,
    profile_link text,
    image_url    text,
    created_at   timestamptz default now()
);
create index if not exists chat_participants_user_id_chat_id_idx on public.chat_participants (user_id, chat_id);

-- Lines of inbox conversations collected by the inbox scripts; the integer id is assigned by the database.
create table if not exists public.messages (
    id                bigint generated by default as identity primary key,
    chat_id           text,
    sequence_number   integer,
    sender_profile_id text,
    sender_side       text,
    timestamp_display text,
    text              text,
    user_id           uuid not null,
    created_at        timestamptz default now()
);
create index if not exists messages_user_id_chat_id_sequence_number_idx on public.messages (user_id, chat_id, sequence_number);
create index if not exists messages_user_id_chat_id_created_at_idx on public.messages (user_id, chat_id, created_at);
create index if not exists messages_user_id_created_at_idx on public.messages (user_id, created_at);

-- One AI or user draft per conversation and founder, waiting to be approved.
create table if not exists public.message_drafts (
    id         uuid default gen_random_uuid() primary key,
    chat_id    text,
    draft_text text,
    created_by text,
    user_id    uuid not null,
    created_at timestamptz default now(),
    constraint message_drafts_chat_id_user_id_key unique (chat_id, user_id)
);

-- Approved messages waiting for the send agent; is_sent turns true once delivered.
create table if not exists public.scheduled_messages (
    id                  uuid default gen_random_uuid() primary key,
    chat_id             text,
    draft_text          text,
    scheduled_send_time timestamptz,
    is_sent             boolean default false not null,
    user_id             uuid not null,
    created_at          timestamptz default now(),
    created_by          text
);
create index if not exists scheduled_messages_user_id_chat_id_is_sent_idx on public.scheduled_messages (user_id, chat_id, is_sent);

-- Mutual LinkedIn connections found for warm introductions; profile_id is the connection's id listed in linkedin_profiles.warm_connections_all, contact/contact_status the founder's mark.
create table if not exists public.mutual_connections (
    id               uuid default gen_random_uuid() primary key,
    user_id          uuid not null,
    profile_id       uuid not null,
    name             text,
    position         text,
    profile_url      text,
    image_url        text,
    image_bucket_url text,
    extracted_by_url text,
    contact          boolean default false,
    contact_status   text default '',
    created_at       timestamptz default now()
);
create index if not exists mutual_connections_user_id_profile_id_idx on public.mutual_connections (user_id, profile_id);
create index if not exists mutual_connections_profile_id_name_idx on public.mutual_connections (profile_id, name);

-- Case-insensitive substring search of the investor directory (ilike '%term%').
create index if not exists angel_investors_name_trgm_idx on public.angel_investors using gin (name gin_trgm_ops);
create index if not exists angel_investors_primary_job_title_trgm_idx on public.angel_investors using gin (primary_job_title gin_trgm_ops);
create index if not exists angel_investors_description_trgm_idx on public.angel_investors using gin (description gin_trgm_ops);
create index if not exists angel_investors_location_identifiers_trgm_idx on public.angel_investors using gin (location_identifiers gin_trgm_ops);
create index if not exists angel_investors_location_group_identifiers_trgm_idx on public.angel_investors using gin (location_group_identifiers gin_trgm_ops);
create index if not exists angel_investors_company_location_identifiers_trgm_idx on public.angel_investors using gin (company_location_identifiers gin_trgm_ops);
create index if not exists angel_investors_current_organization_name_trgm_idx on public.angel_investors using gin (current_organization_name gin_trgm_ops);
create index if not exists angel_investors_company_name_trgm_idx on public.angel_investors using gin (company_name gin_trgm_ops);
create index if not exists angel_investors_company_categories_trgm_idx on public.angel_investors using gin (company_categories gin_trgm_ops);
create index if not exists angel_investors_investor_type_trgm_idx on public.angel_investors using gin (investor_type gin_trgm_ops);
create index if not exists angel_investors_relevant_experiences_trgm_idx on public.angel_investors using gin (relevant_experiences gin_trgm_ops);

-- Counts one researched profile on the caller's own founder row. The argument is accepted
-- for the client's call shape only: the row is always chosen by auth.uid(), so nobody can
-- raise another user's counter. Answers the new count, or null when the caller has no row.
create or replace function public.increment_daily_researched_count(p_user_id uuid)
returns integer
language sql
volatile
security invoker
set search_path = public, pg_temp
as $$
    update public.onboarding_profiles
       set investors_researched_today = coalesce(investors_researched_today, 0) + 1
     where user_id = auth.uid()
    returning investors_researched_today;
$$;

-- A founder's save in one transaction, all or nothing: the changed outreach steps (whole rows,
-- upserted by id), the ids of the steps they removed, and the changed columns of their profile
-- row. Every row is the caller's (auth.uid()): a step of another founder is refused by the table's
-- policies, and any refusal leaves everything as it was.
create or replace function public.save_founder_edits(p_profile jsonb default '{}'::jsonb,
                                                     p_steps jsonb default '[]'::jsonb,
                                                     p_deleted_step_ids jsonb default '[]'::jsonb)
returns void
language plpgsql
volatile
security invoker
set search_path = public, pg_temp
as $$
declare
    step jsonb;
    typed public.onboarding_profiles;
    assignments text;
    refused text;
begin
    if auth.uid() is null then
        raise exception 'permission denied for function save_founder_edits' using errcode = '42501';
    end if;
    for step in select value from jsonb_array_elements(coalesce(p_steps, '[]'::jsonb))
    loop
        if step ? 'user_id' and (step ->> 'user_id')::uuid is distinct from auth.uid() then
            raise exception 'new row violates row-level security policy for table "outreach_sequences"' using errcode = '42501';
        end if;
        insert into public.outreach_sequences as saved (id, user_id, sequence_order, message_title, message_blocks, delay_days)
        values ((step ->> 'id')::uuid, auth.uid(), (step ->> 'sequence_order')::integer, step ->> 'message_title',
                step ->> 'message_blocks', (step ->> 'delay_days')::integer)
        on conflict (id) do update
            set sequence_order = excluded.sequence_order,
                message_title = excluded.message_title,
                message_blocks = excluded.message_blocks,
                delay_days = excluded.delay_days;
    end loop;
    delete from public.outreach_sequences
     where user_id = auth.uid()
       and id in (select (value #>> '{}')::uuid from jsonb_array_elements(coalesce(p_deleted_step_ids, '[]'::jsonb)));
    select string_agg(key, ', ') into refused
      from jsonb_object_keys(coalesce(p_profile, '{}'::jsonb)) as key
     where key in ('id', 'user_id')
        or not exists (select 1 from pg_attribute
                        where attrelid = 'public.onboarding_profiles'::regclass
                          and attname = key and attnum > 0 and not attisdropped);
    if refused is not null then
        raise exception 'columns of onboarding_profiles a save may not write: %', refused using errcode = '42703';
    end if;
    typed := jsonb_populate_record(null::public.onboarding_profiles, coalesce(p_profile, '{}'::jsonb));
    select string_agg(format('%I = ($1).%I', key, key), ', ') into assignments
      from jsonb_object_keys(coalesce(p_profile, '{}'::jsonb)) as key;
    if assignments is not null then
        execute format('update public.onboarding_profiles set %s where user_id = auth.uid()', assignments) using typed;
    end if;
end;
$$;

-- The app asks for the directory's search indexes once per launch. They already come with
-- this file, so both procedures are cheap no-ops unless an index was dropped. They run with
-- the owner's rights because signed-in users may not create indexes themselves.
create or replace function public.create_name_index_if_not_exists()
returns void
language plpgsql
volatile
security definer
set search_path = public, extensions, pg_temp
as $$
begin
    create index if not exists angel_investors_name_idx on public.angel_investors (name);
    create index if not exists angel_investors_name_trgm_idx on public.angel_investors using gin (name gin_trgm_ops);
end;
$$;

create or replace function public.create_relevant_experiences_index_if_not_exists()
returns void
language plpgsql
volatile
security definer
set search_path = public, extensions, pg_temp
as $$
begin
    create index if not exists angel_investors_relevant_experiences_trgm_idx
        on public.angel_investors using gin (relevant_experiences gin_trgm_ops);
end;
$$;

revoke all on function public.increment_daily_researched_count(uuid) from public, anon;
revoke all on function public.create_name_index_if_not_exists() from public, anon;
revoke all on function public.create_relevant_experiences_index_if_not_exists() from public, anon;
revoke all on function public.save_founder_edits(jsonb, jsonb, jsonb) from public, anon;
grant execute on function public.increment_daily_researched_count(uuid) to authenticated, service_role;
grant execute on function public.create_name_index_if_not_exists() to authenticated, service_role;
grant execute on function public.create_relevant_experiences_index_if_not_exists() to authenticated, service_role;
grant execute on function public.save_founder_edits(jsonb, jsonb, jsonb) to authenticated, service_role;

-- The investor directory: read by signed-in users, written by the service role only.
alter table public.angel_investors enable row level security;
revoke all on table public.angel_investors from public, anon, authenticated;
grant select on table public.angel_investors to authenticated;
grant all on table public.angel_investors to service_role;
drop policy if exists angel_investors_read on public.angel_investors;
create policy angel_investors_read on public.angel_investors
    for select to authenticated using (true);

-- Every other table belongs to a user: each signed-in user reads and writes only the rows
-- whose user_id is their own, and cannot move a row to someone else. The service role
-- bypasses row-level security for maintenance. auth.uid() sits in a sub-select so that it
-- is evaluated once per statement, not once per row.

alter table public.linkedin_profiles enable row level security;
revoke all on table public.linkedin_profiles from public, anon;
grant select, insert, update, delete on table public.linkedin_profiles to authenticated;
grant all on table public.linkedin_profiles to service_role;
drop policy if exists linkedin_profiles_select_own on public.linkedin_profiles;
create policy linkedin_profiles_select_own on public.linkedin_profiles for select to authenticated using (user_id = (select auth.uid()));
drop policy if exists linkedin_profiles_insert_own on public.linkedin_profiles;
create policy linkedin_profiles_insert_own on public.linkedin_profiles for insert to authenticated with check (user_id = (select auth.uid()));
drop policy if exists linkedin_profiles_update_own on public.linkedin_profiles;
create policy linkedin_profiles_update_own on public.linkedin_profiles for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
drop policy if exists linkedin_profiles_delete_own on public.linkedin_profiles;
create policy linkedin_profiles_delete_own on public.linkedin_profiles for delete to authenticated using (user_id = (select auth.uid()));

alter table public.linkedin_profiles_merged enable row level security;
revoke all on table public.linkedin_profiles_merged from public, anon;
grant select, insert, update, delete on table public.linkedin_profiles_merged to authenticated;
grant all on table public.linkedin_profiles_merged to service_role;
drop policy if exists linkedin_profiles_merged_select_own on public.linkedin_profiles_merged;
create policy linkedin_profiles_merged_select_own on public.linkedin_profiles_merged for select to authenticated using (user_id = (select auth.uid()));
drop policy if exists linkedin_profiles_merged_insert_own on public.linkedin_profiles_merged;
create policy linkedin_profiles_merged_insert_own on public.linkedin_profiles_merged for insert to authenticated with check (user_id = (select auth.uid()));
drop policy if exists linkedin_profiles_merged_update_own on public.linkedin_profiles_merged;
create policy linkedin_profiles_merged_update_own on public.linkedin_profiles_merged for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
drop policy if exists linkedin_profiles_merged_delete_own on public.linkedin_profiles_merged;
create policy linkedin_profiles_merged_delete_own on public.linkedin_profiles_merged for delete to authenticated using (user_id = (select auth.uid()));

alter table public.matched_investors enable row level security;
revoke all on table public.matched_investors from public, anon;
grant select, insert, update, delete on table public.matched_investors to authenticated;
grant all on table public.matched_investors to service_role;
drop policy if exists matched_investors_select_own on public.matched_investors;
create policy matched_investors_select_own on public.matched_investors for select to authenticated using (user_id = (select auth.uid()));
drop policy if exists matched_investors_insert_own on public.matched_investors;
create policy matched_investors_insert_own on public.matched_investors for insert to authenticated with check (user_id = (select auth.uid()));
drop policy if exists matched_investors_update_own on public.matched_investors;
create policy matched_investors_update_own on public.matched_investors for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
drop policy if exists matched_investors_delete_own on public.matched_investors;
create policy matched_investors_delete_own on public.matched_investors for delete to authenticated using (user_id = (select auth.uid()));

alter table public.onboarding_profiles enable row level security;
revoke all on table public.onboarding_profiles from public, anon;
grant select, insert, update, delete on table public.onboarding_profiles to authenticated;
grant all on table public.onboarding_profiles to service_role;
drop policy if exists onboarding_profiles_select_own on public.onboarding_profiles;
create policy onboarding_profiles_select_own on public.onboarding_profiles for select to authenticated using (user_id = (select auth.uid()));
drop policy if exists onboarding_profiles_insert_own on public.onboarding_profiles;
create policy onboarding_profiles_insert_own on public.onboarding_profiles for insert to authenticated with check (user_id = (select auth.uid()));
drop policy if exists onboarding_profiles_update_own on public.onboarding_profiles;
create policy onboarding_profiles_update_own on public.onboarding_profiles for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
drop policy if exists onboarding_profiles_delete_own on public.onboarding_profiles;
create policy onboarding_profiles_delete_own on public.onboarding_profiles for delete to authenticated using (user_id = (select auth.uid()));

alter table public.outreach_sequences enable row level security;
revoke all on table public.outreach_sequences from public, anon;
grant select, insert, update, delete on table public.outreach_sequences to authenticated;
grant all on table public.outreach_sequences to service_role;
drop policy if exists outreach_sequences_select_own on public.outreach_sequences;
create policy outreach_sequences_select_own on public.outreach_sequences for select to authenticated using (user_id = (select auth.uid()));
drop policy if exists outreach_sequences_insert_own on public.outreach_sequences;
create policy outreach_sequences_insert_own on public.outreach_sequences for insert to authenticated with check (user_id = (select auth.uid()));
drop policy if exists outreach_sequences_update_own on public.outreach_sequences;
create policy outreach_sequences_update_own on public.outreach_sequences for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
drop policy if exists outreach_sequences_delete_own on public.outreach_sequences;
create policy outreach_sequences_delete_own on public.outreach_sequences for delete to authenticated using (user_id = (select auth.uid()));

alter table public.user_actions enable row level security;
revoke all on table public.user_actions from public, anon;
grant select, insert, update, delete on table public.user_actions to authenticated;
grant all on table public.user_actions to service_role;
drop policy if exists user_actions_select_own on public.user_actions;
create policy user_actions_select_own on public.user_actions for select to authenticated using (user_id = (select auth.uid()));
drop policy if exists user_actions_insert_own on public.user_actions;
create policy user_actions_insert_own on public.user_actions for insert to authenticated with check (user_id = (select auth.uid()));
drop policy if exists user_actions_update_own on public.user_actions;
create policy user_actions_update_own on public.user_actions for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
drop policy if exists user_actions_delete_own on public.user_actions;
create policy user_actions_delete_own on public.user_actions for delete to authenticated using (user_id = (select auth.uid()));

alter table public.user_feedback enable row level security;
revoke all on table public.user_feedback from public, anon;
grant select, insert, update, delete on table public.user_feedback to authenticated;
grant all on table public.user_feedback to service_role;
drop policy if exists user_feedback_select_own on public.user_feedback;
create policy user_feedback_select_own on public.user_feedback for select to authenticated using (user_id = (select auth.uid()));
drop policy if exists user_feedback_insert_own on public.user_feedback;
create policy user_feedback_insert_own on public.user_feedback for insert to authenticated with check (user_id = (select auth.uid()));
drop policy if exists user_feedback_update_own on public.user_feedback;
create policy user_feedback_update_own on public.user_feedback for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
drop policy if exists user_feedback_delete_own on public.user_feedback;
create policy user_feedback_delete_own on public.user_feedback for delete to authenticated using (user_id = (select auth.uid()));

alter table public.chat_threads enable row level security;
revoke all on table public.chat_threads from public, anon;
grant select, insert, update, delete on table public.chat_threads to authenticated;
grant all on table public.chat_threads to service_role;
drop policy if exists chat_threads_select_own on public.chat_threads;
create policy chat_threads_select_own on public.chat_threads for select to authenticated using (user_id = (select auth.uid()));
drop policy if exists chat_threads_insert_own on public.chat_threads;
create policy chat_threads_insert_own on public.chat_threads for insert to authenticated with check (user_id = (select auth.uid()));
drop policy if exists chat_threads_update_own on public.chat_threads;
create policy chat_threads_update_own on public.chat_threads for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
drop policy if exists chat_threads_delete_own on public.chat_threads;
create policy chat_threads_delete_own on public.chat_threads for delete to authenticated using (user_id = (select auth.uid()));

alter table public.chat_participants enable row level security;
revoke all on table public.chat_participants from public, anon;
grant select, insert, update, delete on table public.chat_participants to authenticated;
grant all on table public.chat_participants to service_role;
drop policy if exists chat_participants_select_own on public.chat_participants;
create policy chat_participants_select_own on public.chat_participants for select to authenticated using (user_id = (select auth.uid()));
drop policy if exists chat_participants_insert_own on public.chat_participants;
create policy chat_participants_insert_own on public.chat_participants for insert to authenticated with check (user_id = (select auth.uid()));
drop policy if exists chat_participants_update_own on public.chat_participants;
create policy chat_participants_update_own on public.chat_participants for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
drop policy if exists chat_participants_delete_own on public.chat_participants;
create policy chat_participants_delete_own on public.chat_participants for delete to authenticated using (user_id = (select auth.uid()));

alter table public.messages enable row level security;
revoke all on table public.messages from public, anon;
grant select, insert, update, delete on table public.messages to authenticated;
grant all on table public.messages to service_role;
drop policy if exists messages_select_own on public.messages;
create policy messages_select_own on public.messages for select to authenticated using (user_id = (select auth.uid()));
drop policy if exists messages_insert_own on public.messages;
create policy messages_insert_own on public.messages for insert to authenticated with check (user_id = (select auth.uid()));
drop policy if exists messages_update_own on public.messages;
create policy messages_update_own on public.messages for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
drop policy if exists messages_delete_own on public.messages;
create policy messages_delete_own on public.messages for delete to authenticated using (user_id = (select auth.uid()));

alter table public.message_drafts enable row level security;
revoke all on table public.message_drafts from public, anon;
grant select, insert, update, delete on table public.message_drafts to authenticated;
grant all on table public.message_drafts to service_role;
drop policy if exists message_drafts_select_own on public.message_drafts;
create policy message_drafts_select_own on public.message_drafts for select to authenticated using (user_id = (select auth.uid()));
drop policy if exists message_drafts_insert_own on public.message_drafts;
create policy message_drafts_insert_own on public.message_drafts for insert to authenticated with check (user_id = (select auth.uid()));
drop policy if exists message_drafts_update_own on public.message_drafts;
create policy message_drafts_update_own on public.message_drafts for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
drop policy if exists message_drafts_delete_own on public.message_drafts;
create policy message_drafts_delete_own on public.message_drafts for delete to authenticated using (user_id = (select auth.uid()));

alter table public.scheduled_messages enable row level security;
revoke all on table public.scheduled_messages from public, anon;
grant select, insert, update, delete on table public.scheduled_messages to authenticated;
grant all on table public.scheduled_messages to service_role;
drop policy if exists scheduled_messages_select_own on public.scheduled_messages;
create policy scheduled_messages_select_own on public.scheduled_messages for select to authenticated using (user_id = (select auth.uid()));
drop policy if exists scheduled_messages_insert_own on public.scheduled_messages;
create policy scheduled_messages_insert_own on public.scheduled_messages for insert to authenticated with check (user_id = (select auth.uid()));
drop policy if exists scheduled_messages_update_own on public.scheduled_messages;
create policy scheduled_messages_update_own on public.scheduled_messages for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
drop policy if exists scheduled_messages_delete_own on public.scheduled_messages;
create policy scheduled_messages_delete_own on public.scheduled_messages for delete to authenticated using (user_id = (select auth.uid()));

alter table public.mutual_connections enable row level security;
revoke all on table public.mutual_connections from public, anon;
grant select, insert, update, delete on table public.mutual_connections to authenticated;
grant all on table public.mutual_connections to service_role;
drop policy if exists mutual_connections_select_own on public.mutual_connections;
create policy mutual_connections_select_own on public.mutual_connections for select to authenticated using (user_id = (select auth.uid()));
drop policy if exists mutual_connections_insert_own on public.mutual_connections;
create policy mutual_connections_insert_own on public.mutual_connections for insert to authenticated with check (user_id = (select auth.uid()));
drop policy if exists mutual_connections_update_own on public.mutual_connections;
create policy mutual_connections_update_own on public.mutual_connections for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
drop policy if exists mutual_connections_delete_own on public.mutual_connections;
create policy mutual_connections_delete_own on public.mutual_connections for delete to authenticated using (user_id = (select auth.uid()));

-- The inbox scripts insert messages without an id; the identity sequence hands one out.
revoke all on sequence public.messages_id_seq from public, anon;
grant usage, select on sequence public.messages_id_seq to authenticated, service_role;
